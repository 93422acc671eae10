#pragma once
// The print and printer-setup dialogs, reached through one seam so that tests
// can answer them (and point the printer at a PDF file) without a dialog.

#include <QString>

#include <functional>

class QPrinter;
class QTextDocument;
class QWidget;

namespace PrintDialogs {

enum class Kind { Print, PrinterSetup };

// A responder answers in place of the dialog: true confirms. It may set up the
// printer as the dialog would. nullptr shows the real dialogs.
using Responder = std::function<bool(Kind, QPrinter&)>;
void setResponder(Responder responder);

// Print: Qt's print dialog. Printer Setup: the choice of printer (the
// installed ones and printing to a PDF file), paper and orientation, set on
// the printer when confirmed, so later prints use it.
bool execute(QWidget* parent, Kind kind, QPrinter& printer);

// The entry of the printer-setup dialog that prints to a PDF file.
QString pdfPrinterName();

// Prints a copy of the document laid out for the printer's pages, with 2 cm
// margins, and nothing added: no page numbers.
void printDocument(const QTextDocument& document, QPrinter& printer);

}  // namespace PrintDialogs
