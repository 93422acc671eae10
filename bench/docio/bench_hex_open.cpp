// Opening a 1.5 MB binary as a dump into the document control until it shows
// the text, against QPlainTextEdit::setPlainText of the same text. The whole
// dump must be in the control (7,864,320 positions, within the window's text
// limit).
//
// No target of its own: today's ratio (1.14) is kept, and
// a ratio more than 25% above it is a regression.

#include "platform/document/DocumentControl.h"
#include "platform/document/docio/DocumentIO.h"
#include "shell/hex/HexConversion.h"
#include "testing/BenchSupport.h"
#include "testing/TestFiles.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>

#include <memory>

namespace {

constexpr int DumpPositions = 7'864'320;
constexpr double TodayRatio = 1.14;
constexpr double Margin = 1.25;

// Pending events are processed before the editor is returned, so the work of first showing an
// empty window is done before a text is loaded.
template <class Edit>
std::unique_ptr<Edit> shownEditor()
{
    auto edit = std::make_unique<Edit>();
    edit->resize(1000, 700);
    edit->show();
    QApplication::processEvents();
    return edit;
}

// Until the editor has painted the loaded text and takes input again.
void untilShown(QAbstractScrollArea& edit)
{
    QApplication::processEvents();
    edit.viewport()->repaint();
}

}  // namespace

int main(int argc, char** argv)
{
    bench::runHeadless();
    QApplication app(argc, argv);
    AddHexConversions();

    constexpr qsizetype kSize = 1536 * 1024;
    QTemporaryDir dir;
    const QString path = dir.filePath("program.exe");
    if (!TestSupport::writeFile(path, bench::binaryBytes(kSize)))
        return 1;

    std::unique_ptr<DocumentControl> control;
    double readPart = 0;
    const double ours = bench::bestOf(
        5,
        [&] {
            QElapsedTimer t;
            t.start();
            DocumentIO::loadFromFile(*control, path);
            readPart = double(t.nsecsElapsed()) / 1e9;
            untilShown(*control);
        },
        [&] { control = shownEditor<DocumentControl>(); });
    const QString dump = control->document()->toPlainText();

    std::unique_ptr<QPlainTextEdit> plain;
    const double reference = bench::bestOf(
        5,
        [&] {
            plain->setPlainText(dump);
            untilShown(*plain);
        },
        [&] { plain = shownEditor<QPlainTextEdit>(); });

    std::printf("open 1.5 MB binary as a dump (%lld positions): %.3f s (last run: load %.3f s, then display)\n",
                static_cast<long long>(control->textLength()), ours, readPart);
    std::printf("QPlainTextEdit::setPlainText of the dump:      %.3f s\n", reference);
    if (control->textLength() != DumpPositions) {
        std::printf("the control holds %d positions, not the whole dump's %d MISSED\n", control->textLength(),
                    DumpPositions);
        return 1;
    }
    const double ratio = ours / reference;
    bench::verdict("hex open vs QPlainTextEdit (today 1.14, +25%)", ratio, TodayRatio * Margin, false);
    return ratio <= TodayRatio * Margin ? 0 : 1;
}
