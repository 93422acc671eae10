// Opening a 1.5 MB binary through File > Open, as a user does it: the hex
// preparation (which only checks the file once the hex entries exist), the
// load as a dump, until the editor has painted it; against
// QPlainTextEdit::setPlainText of the same dump.

#include "WindowBench.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/document/DocumentControl.h"
#include "testing/BenchSupport.h"
#include "testing/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

int main(int argc, char** argv)
{
    bench::runHeadless();
    QApplication app(argc, argv);
    QTemporaryDir folder;

    constexpr qsizetype kSize = 1536 * 1024;
    const QString path = folder.filePath("program.exe");
    if (!TestSupport::writeFile(path, bench::binaryBytes(kSize)))
        return 1;
    FileDialogs::setResponder([&path](const FileDialogs::Request&) { return FileDialogs::Result{true, path, false}; });

    const std::unique_ptr<TForm1> shown = shownMainWindow(folder);
    if (!shown)
        return 1;
    TForm1& window = *shown;
    QAction* open = window.menuItem("Open1");
    // The first open in a run reads the file as text once before the hex
    // entries exist; time the opens after it, as dumps.
    open->trigger();

    double opening = 0, events = 0;
    const double ours = bench::bestOf(5, [&] {
        QElapsedTimer t;
        t.start();
        open->trigger();
        opening = t.nsecsElapsed() / 1e9;
        QApplication::processEvents();
        events = t.nsecsElapsed() / 1e9 - opening;
        window.RichEdit1->viewport()->repaint();
    });
    std::printf("last run: command %.3f s, pending events %.3f s\n", opening, events);
    const QString dump = window.RichEdit1->toPlainText();

    QPlainTextEdit plain;
    plain.resize(1000, 700);
    plain.show();
    const double reference = bench::bestOf(5, [&] {
        plain.setPlainText(dump);
        QApplication::processEvents();
        plain.viewport()->repaint();
    });

    std::printf("File > Open of a 1.5 MB binary as a dump (%d positions): %.3f s\n", window.RichEdit1->textLength(),
                ours);
    std::printf("QPlainTextEdit::setPlainText of the dump:            %.3f s\n", reference);
    bench::verdict("open through the menu vs QPlainTextEdit", ours / reference, 1.5, false);
    return ours / reference <= 1.5 ? 0 : 1;
}
