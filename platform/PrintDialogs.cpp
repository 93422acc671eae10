#include "platform/PrintDialogs.h"

#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>
#include <QTextFrame>

#include <memory>

namespace PrintDialogs {
namespace {

Responder& responder()
{
    static Responder instance;
    return instance;
}

}  // namespace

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
    QPageSetupDialog dialog(&printer, parent);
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
