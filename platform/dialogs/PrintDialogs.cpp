#include "platform/dialogs/PrintDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QScreen>
#include <QTextDocument>
#include <QTextFrame>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace PrintDialogs {
namespace {

Responder& responder()
{
    static Responder instance;
    return instance;
}

// The paper sizes offered when printing to a file.
constexpr QPageSize::PageSizeId kFilePapers[] = {
    QPageSize::A3,    QPageSize::A4,        QPageSize::A5,      QPageSize::B5,         QPageSize::Letter,
    QPageSize::Legal, QPageSize::Executive, QPageSize::Tabloid, QPageSize::EnvelopeDL, QPageSize::Envelope10,
};

// Printer, paper and orientation, as the print dialog's own setup offers
// them; the printer is changed only when the choice is confirmed.
class PrinterSetupDialog : public QDialog {
public:
    PrinterSetupDialog(QPrinter& printer, QWidget* parent) : QDialog(parent), m_printer(printer)
    {
        setWindowTitle(QStringLiteral("Printer Setup"));
        // A fixed dialog: a title and a close box only.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                       Qt::MSWindowsFixedSizeDialogHint);

        m_printers = new QComboBox(this);
        m_printers->setObjectName(QStringLiteral("printerBox"));
        for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
            m_printers->addItem(info.description().isEmpty() ? info.printerName() : info.description(),
                                info.printerName());
        m_printers->addItem(pdfPrinterName(), QString());
        m_file = new QLineEdit(this);
        m_file->setObjectName(QStringLiteral("fileEdit"));
        m_file->setText(printer.outputFileName().isEmpty() ? QDir::home().filePath(QStringLiteral("print.pdf"))
                                                           : printer.outputFileName());
        m_papers = new QComboBox(this);
        m_papers->setObjectName(QStringLiteral("paperBox"));
        m_portrait = new QRadioButton(QStringLiteral("P&ortrait"), this);
        m_portrait->setObjectName(QStringLiteral("portraitButton"));
        m_landscape = new QRadioButton(QStringLiteral("L&andscape"), this);
        m_landscape->setObjectName(QStringLiteral("landscapeButton"));
        (printer.pageLayout().orientation() == QPageLayout::Landscape ? m_landscape : m_portrait)->setChecked(true);

        auto* printerGroup = new QGroupBox(QStringLiteral("Printer"), this);
        auto* printerForm = new QFormLayout(printerGroup);
        printerForm->addRow(QStringLiteral("&Name:"), m_printers);
        printerForm->addRow(QStringLiteral("&File:"), m_file);
        auto* paperGroup = new QGroupBox(QStringLiteral("Paper"), this);
        auto* paperForm = new QFormLayout(paperGroup);
        paperForm->addRow(QStringLiteral("Si&ze:"), m_papers);
        auto* orientationGroup = new QGroupBox(QStringLiteral("Orientation"), this);
        auto* orientation = new QVBoxLayout(orientationGroup);
        orientation->addWidget(m_portrait);
        orientation->addWidget(m_landscape);
        auto* lower = new QHBoxLayout;
        lower->addWidget(paperGroup, 1);
        lower->addWidget(orientationGroup);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(printerGroup);
        layout->addLayout(lower);
        layout->addWidget(buttons);
        layout->setSizeConstraint(QLayout::SetFixedSize);

        int current = m_printers->count() - 1;  // printing to a file when no printer is known
        if (printer.outputFormat() == QPrinter::NativeFormat) {
            const QString name =
                printer.printerName().isEmpty() ? QPrinterInfo::defaultPrinterName() : printer.printerName();
            const int found = m_printers->findData(name);
            if (found >= 0)
                current = found;
        }
        m_printers->setCurrentIndex(current);
        m_paper = printer.pageLayout().pageSize();
        fillPapers();
        connect(m_printers, &QComboBox::currentIndexChanged, this, [this] {
            m_paper = QPageSize(QPageSize::PageSizeId(m_papers->currentData().toInt()));
            fillPapers();
        });
    }

    void accept() override
    {
        const QString name = m_printers->currentData().toString();
        if (name.isEmpty()) {
            m_printer.setOutputFormat(QPrinter::PdfFormat);
            m_printer.setOutputFileName(m_file->text().trimmed());
        } else {
            m_printer.setOutputFormat(QPrinter::NativeFormat);
            m_printer.setPrinterName(name);
        }
        m_printer.setPageSize(QPageSize(QPageSize::PageSizeId(m_papers->currentData().toInt())));
        m_printer.setPageOrientation(m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
        QDialog::accept();
    }

private:
    // The papers of the chosen printer, the last chosen one selected when it has it.
    void fillPapers()
    {
        const QString name = m_printers->currentData().toString();
        QList<QPageSize> sizes;
        if (!name.isEmpty())
            sizes = QPrinterInfo::printerInfo(name).supportedPageSizes();
        if (sizes.isEmpty()) {
            for (QPageSize::PageSizeId id : kFilePapers)
                sizes << QPageSize(id);
        }
        m_papers->clear();
        int selected = -1;
        for (const QPageSize& size : sizes) {
            if (size.id() == QPageSize::Custom)
                continue;
            if (size.id() == m_paper.id())
                selected = m_papers->count();
            m_papers->addItem(size.name(), int(size.id()));
        }
        if (selected < 0)
            selected = std::max(0, m_papers->findData(int(QPageSize::A4)));
        m_papers->setCurrentIndex(selected);
        m_file->setEnabled(name.isEmpty());
    }

    QPrinter& m_printer;
    QPageSize m_paper;
    QComboBox* m_printers;
    QLineEdit* m_file;
    QComboBox* m_papers;
    QRadioButton* m_portrait;
    QRadioButton* m_landscape;
};

}  // namespace

QString pdfPrinterName()
{
    return QStringLiteral("Print to File (PDF)");
}

void setResponder(Responder r)
{
    responder() = std::move(r);
}

bool execute(QWidget* parent, Kind kind, QPrinter& printer)
{
    if (responder())
        return responder()(kind, printer);
    if (kind == Kind::Print) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    PrinterSetupDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void printDocument(const QTextDocument& document, QPrinter& printer)
{
    // A document with a page size of its own is printed as it is paginated;
    // one without gets laid out again, and numbered, by the print itself.
    // The copy keeps the screen's layout units, which the print scales to
    // the printer's resolution.
    const std::unique_ptr<QTextDocument> copy(document.clone());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    QTextFrameFormat frame = copy->rootFrame()->frameFormat();
    frame.setMargin(2 / 2.54 * dpi);
    copy->rootFrame()->setFrameFormat(frame);
    copy->setPageSize(printer.pageLayout().paintRect(QPageLayout::Inch).size() * dpi);
    copy->print(&printer);
}

}  // namespace PrintDialogs
