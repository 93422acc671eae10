// Printing a document to PDF: its text, page after page, and nothing else.

#include "platform/PrintDialogs.h"

#include <QApplication>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

class PrintTest : public QObject {
    Q_OBJECT
private slots:
    void printsTheTextAndNoPageNumbers();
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

QTEST_MAIN(PrintTest)
#include "PrintTest.moc"
