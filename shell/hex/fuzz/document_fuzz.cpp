// libFuzzer target for the document loader as the main window uses it: a file
// opened by its path into the document control, by the route its name and
// bytes choose (plain text, RTF, or the hex dump of a binary), with the text
// limit as its bound. The first byte picks the route and the limit (up to
// 4,096 positions, so that the bound is met often). Any bytes load or are
// refused with the program's error, without a sanitizer report; a load leaves
// the document unmodified, without undo steps, with the caret at its start
// and within the limit; a refused load leaves the document as it was.

#include "platform/Errors.h"
#include "platform/document/DocumentControl.h"
#include "platform/document/docio/DocumentIO.h"
#include "shell/hex/HexConversion.h"
#include "testing/FuzzFiles.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "document_fuzz: %s\n", what);
    std::abort();
}

DocumentControl* control;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    AddHexConversions();
    control = new DocumentControl;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const names[] = {"t.txt", "t.rtf", "t.bin", "t.EXE"};
    const QString name = QString::fromLatin1(names[data[0] & 3]);
    const int limit = 1 + (data[0] >> 2) * 64;
    const QString path = FuzzFiles::put(name, FuzzFiles::bytes(data + 1, size - 1));

    control->setTextLimit(limit);
    control->setText(QStringLiteral("before"));
    try {
        DocumentIO::loadFromFile(*control, path);
    } catch (const TextLimitError&) {
        if (control->text() != QStringLiteral("before"))
            fail("a load refused at the limit changed the document");
        return 0;
    } catch (const TessalyError&) {
        if (control->text() != QStringLiteral("before"))
            fail("a refused load changed the document");
        return 0;
    }
    if (control->textLength() > limit)
        fail("more text than the limit");
    if (control->document()->isModified() || control->document()->isUndoAvailable())
        fail("a loaded document is modified or has undo steps");
    if (control->textCursor().position() != 0)
        fail("the caret is not at the start");
    if (readsAsHexDump(path) && size > 1 && !control->text().startsWith(QStringLiteral(";00000  ")))
        fail("a binary file loaded without its dump");
    return 0;
}
