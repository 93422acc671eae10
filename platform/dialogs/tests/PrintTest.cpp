// Printing a document to PDF: its text, page after page, and nothing else;
// the printer-setup dialog and what its choice does to later prints.

#include "platform/dialogs/PrintDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

namespace {

// "Page size: 595.276 x 419.528 pts (A5)" of the first page, as width and height.
QSizeF pdfPageSize(const QString& pdf)
{
    QProcess info;
    info.start("pdfinfo", {pdf});
    if (!info.waitForFinished(20000))
        return {};
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
                       .match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

}  // namespace

class PrintTest : public QObject {
    Q_OBJECT
private slots:
    void printsTheTextAndNoPageNumbers();
    void printerSetupOffersPrinterPaperAndOrientation();
    void cancelledPrinterSetupChangesNothing();
};

void PrintTest::printsTheTextAndNoPageNumbers()
{
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Line %1 of the letter").arg(i);
    QTextDocument document;
    document.setPlainText(lines.join(u'\n'));

    QTemporaryDir folder;
    const QString pdf = folder.filePath("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    PrintDialogs::printDocument(document, printer);

    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished(20000));
    QCOMPARE(text.exitCode(), 0);
    const QString output = QString::fromUtf8(text.readAllStandardOutput());
    // pdftotext ends each page with a form feed.
    const QStringList pages = output.split(u'\f', Qt::SkipEmptyParts);
    QVERIFY2(pages.size() >= 2, qPrintable(output));

    QStringList printed;
    for (const QString& page : pages)
        for (const QString& line : page.split(u'\n', Qt::SkipEmptyParts))
            if (!line.trimmed().isEmpty())
                printed << line.trimmed();
    // Every line of the document, in order, and not one line more.
    QCOMPARE(printed, lines);
}

void PrintTest::printerSetupOffersPrinterPaperAndOrientation()
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath("setup.pdf");
    QPrinter printer(QPrinter::HighResolution);
    QStringList offered;
    bool fileEnabled = false;
    QString failure;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            failure = QStringLiteral("no modal dialog");
            return;
        }
        if (!QTest::qWaitForWindowActive(dialog))
            failure = QStringLiteral("the dialog is not active");
        auto* printers = dialog->findChild<QComboBox*>("printerBox");
        auto* papers = dialog->findChild<QComboBox*>("paperBox");
        auto* file = dialog->findChild<QLineEdit*>("fileEdit");
        auto* landscape = dialog->findChild<QRadioButton*>("landscapeButton");
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (!printers || !papers || !file || !landscape || !buttons) {
            failure = QStringLiteral("a control is missing");
            dialog->reject();
            return;
        }
        for (int i = 0; i < printers->count(); ++i)
            offered << printers->itemText(i);
        printers->setCurrentIndex(printers->findText(PrintDialogs::pdfPrinterName()));
        fileEnabled = file->isEnabled();
        file->setText(pdf);
        papers->setCurrentIndex(papers->findData(int(QPageSize::A5)));
        QTest::mouseClick(landscape, Qt::LeftButton);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTimer::singleShot(20000, [] {
        if (QWidget* stray = QApplication::activeModalWidget())
            stray->close();
    });
    QVERIFY(PrintDialogs::execute(nullptr, PrintDialogs::Kind::PrinterSetup, printer));
    QCOMPARE(failure, QString());

    // Every installed printer, then printing to a file.
    QStringList expected;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        expected << (info.description().isEmpty() ? info.printerName() : info.description());
    expected << PrintDialogs::pdfPrinterName();
    QCOMPARE(offered, expected);
    QVERIFY(fileEnabled);

    QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
    QCOMPARE(printer.outputFileName(), pdf);
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A5);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);

    // A print after the setup comes out on that paper, that way round.
    QTextDocument document;
    document.setPlainText(QStringLiteral("On A5 paper, landscape"));
    PrintDialogs::printDocument(document, printer);
    const QSizeF page = pdfPageSize(pdf);
    QVERIFY2(qAbs(page.width() - 595.3) < 1 && qAbs(page.height() - 419.5) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
}

void PrintTest::cancelledPrinterSetupChangesNothing()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("/tmp/kept.pdf"));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QComboBox*>("paperBox")
            ->setCurrentIndex(dialog->findChild<QComboBox*>("paperBox")->findData(int(QPageSize::A3)));
        dialog->findChild<QRadioButton*>("landscapeButton")->setChecked(true);
        dialog->findChild<QLineEdit*>("fileEdit")->setText(QStringLiteral("/tmp/other.pdf"));
        dialog->reject();
    });
    QVERIFY(!PrintDialogs::execute(nullptr, PrintDialogs::Kind::PrinterSetup, printer));
    QCOMPARE(printer.outputFileName(), QStringLiteral("/tmp/kept.pdf"));
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::Letter);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
}

QTEST_MAIN(PrintTest)
#include "PrintTest.moc"
