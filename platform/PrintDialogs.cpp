#include "platform/PrintDialogs.h"

#include <QPageSetupDialog>
#include <QPrintDialog>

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

}  // namespace PrintDialogs
