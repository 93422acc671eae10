// How long "Replace Remaining" and "Find Next" take on a document at the text
// limit, against what the document control itself costs and against sed.
//
//   bench_search [rounds]
//
// Each time is the best of `rounds` runs (default 3) on a fresh document. The
// widget's floor is the same replacements put straight into the control in
// one edit block; on a laid-out document that includes the control's relayout
// of every changed paragraph, which the control needs before it can show
// the result.

#include "../window/WindowBench.h"
#include "editing/FindReplace.h"
#include "editing/Search.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/document/DocumentControl.h"
#include "testing/BenchSupport.h"
#include "testing/TestFiles.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int DocumentLength = 8'000'000;
constexpr int LineLength = 79;
constexpr int Occurrences = 100'000;
const QString Old = QStringLiteral("fox");
const QString New = QStringLiteral("cat");
// No word of the filler has an f, so the only f's are those placed on purpose.
const char* const Vocabulary[] = {"the",   "quick",   "brown", "jumps", "over",   "lazy",   "dog",
                                  "and",   "runs",    "into",  "woods", "where",  "night",  "owls",
                                  "sing",  "ancient", "songs", "about", "rivers", "stones", "moss",
                                  "light", "wind",    "every", "hour",  "takes",  "its",    "turn"};

// Lines of exactly 79 characters joined by CR LF, `length` positions in
// all, with about `occurrences` occurrences of `word` spread over them
// (exactly, unless a line is too short for its share).
QString benchmarkText(int length, int occurrences, const QString& word)
{
    const int lineCount = length / (LineLength + 2) + 1;
    const int lastLineLength = length - (lineCount - 1) * (LineLength + 2);
    std::mt19937 rng(79);
    std::uniform_int_distribution<int> pick(0, int(std::size(Vocabulary)) - 1);
    QString text;
    text.reserve(length);
    int placed = 0;
    for (int line = 0; line < lineCount; ++line) {
        const int lineLength = line + 1 == lineCount ? lastLineLength : LineLength;
        // Spread the occurrences evenly: some lines get one more.
        const int due = int((long long)(line + 1) * occurrences / lineCount) - placed;
        QString l;
        for (int w = 0; l.size() < lineLength; ++w) {
            if (w > 0 && w % 2 == 0 && w / 2 <= due)
                l += word;
            else
                l += QLatin1String(Vocabulary[pick(rng)]);
            l += u' ';
        }
        l.truncate(lineLength);
        placed += int(l.count(word));
        text += l;
        if (line + 1 < lineCount)
            text += QStringLiteral("\r\n");
    }
    return text;
}

std::size_t occurrencesIn(const QString& text, const QString& word)
{
    const std::u16string_view view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
    const std::u16string_view pattern(reinterpret_cast<const char16_t*>(word.utf16()), std::size_t(word.size()));
    std::size_t count = 0;
    for (std::size_t p = 0; (p = Search::findForward(view, p, pattern, true, false)) != Search::npos;
         p += pattern.size())
        ++count;
    return count;
}

// The floor's edit: each hit replaced straight in the document at its Qt
// position, from the last back, in one edit block with undo off.
void replaceDirectly(QTextDocument* doc, const std::vector<int>& qtPositions)
{
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (auto p = qtPositions.rbegin(); p != qtPositions.rend(); ++p) {
        cursor.setPosition(*p);
        cursor.setPosition(*p + 3, QTextCursor::KeepAnchor);
        cursor.insertText(New);
    }
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(true);
}

struct Panel {
    QWidget window;
    QLineEdit* Fedit = new QLineEdit(&window);
    QLineEdit* Redit = new QLineEdit(&window);
    QCheckBox* wword = new QCheckBox(&window);
    QCheckBox* mcase = new QCheckBox(&window);
    QCheckBox* searchup = new QCheckBox(&window);
    QCheckBox* starttop = new QCheckBox(&window);
    DocumentControl* RichEdit1 = new DocumentControl(&window);
    FindReplace panel{{Fedit, Redit, wword, mcase, searchup, starttop, RichEdit1, &window}};

    Panel()
    {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{Fedit, Redit, wword, mcase, searchup, starttop, RichEdit1})
            layout->addWidget(w);
        window.resize(800, 600);
        window.show();
    }

    // A document as the user meets it: loaded, and laid out by the time a
    // button is pressed (the control lays a long text out in the background).
    void load(const QString& text)
    {
        RichEdit1->setText(text);
        RichEdit1->setSelection(0, 0);
        QApplication::processEvents();
        (void)RichEdit1->document()->documentLayout()->documentSize();
    }
};

double sedMilliseconds(const QString& text, const QString& sedPath, const QString& from, const QString& to)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    if (!TestSupport::writeFile(in, text.toUtf8()))
        return -1;
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        QProcess sed;
        sed.setStandardOutputFile(dir.filePath(QStringLiteral("out.txt")));
        const double ms = bench::millisecondsOf([&] {
            sed.start(sedPath, {QStringLiteral("s/%1/%2/g").arg(from, to), in});
            sed.waitForFinished(-1);
        });
        if (sed.exitStatus() != QProcess::NormalExit || sed.exitCode() != 0)
            return -1;
        best = std::min(best, ms);
    }
    return best;
}

// The running program: the main window shown, the document opened through
// File > Open and laid out, as the user meets it.
struct RunningProgram {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("big.txt"));
    std::unique_ptr<TForm1> window;

    bool start()
    {
        window = shownMainWindow(folder);
        if (!window)
            return false;
        FileDialogs::setResponder([this](const FileDialogs::Request&) {
            return FileDialogs::Result{true, path, false};
        });
        return true;
    }

    bool open(const QString& text)
    {
        if (!TestSupport::writeFile(path, text.toUtf8()))
            return false;
        window->menuItem(QStringLiteral("Open1"))->trigger();
        QApplication::processEvents();
        (void)window->RichEdit1->document()->documentLayout()->documentSize();
        QApplication::processEvents();
        return window->RichEdit1->textLength() == text.size();
    }

    // Until the window answers again: the command, then what it left pending.
    double untilAnswering(const std::function<void()>& command)
    {
        return bench::millisecondsOf([&] {
            command();
            QApplication::processEvents();
        });
    }

    double replaceRemaining(const QString& from, const QString& to)
    {
        window->findChild<QLineEdit*>(QStringLiteral("Fedit"))->setText(from);
        window->findChild<QLineEdit*>(QStringLiteral("Redit"))->setText(to);
        return untilAnswering([&] { window->SpeedButton(6)->click(); });
    }
};

const char* verdict(double ratio, double target)
{
    return ratio <= target ? "target met" : "TARGET MISSED";
}

}  // namespace

int main(int argc, char** argv)
{
    bench::runHeadless();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    Dialogs::setResponder([](const Dialogs::Request&) { return Dialogs::Answer::Ok; });

    const QString text = benchmarkText(DocumentLength, Occurrences, Old);
    const std::u16string_view view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
    std::vector<std::size_t> hits;
    for (std::size_t p = 0; (p = Search::findForward(view, p, u"fox", true, false)) != Search::npos; p += 3)
        hits.push_back(p);
    std::printf("document: %lld positions in lines of %d, %zu occurrences of \"%s\" replaced by \"%s\"\n",
                (long long)text.size(), LineLength, hits.size(), qPrintable(Old), qPrintable(New));
    if (text.size() != DocumentLength || hits.size() != std::size_t(Occurrences)) {
        std::fprintf(stderr, "the benchmark document came out wrong\n");
        return 1;
    }

    Panel panel;

    // The floor: the same replacements straight into the document, positions
    // already converted, in one edit block.
    std::vector<int> qtPositions;
    for (std::size_t i = 0; i < hits.size(); ++i)
        qtPositions.push_back(int(hits[i]) - int(hits[i] / (LineLength + 2)));
    auto floorEdit = [&] { replaceDirectly(panel.RichEdit1->document(), qtPositions); };
    double floorMs = 1e300;
    QString floorText;
    for (int r = 0; r < rounds; ++r) {
        panel.load(text);
        floorMs = std::min(floorMs, bench::millisecondsOf(floorEdit));
        if (r == 0)
            floorText = panel.RichEdit1->text();
    }

    double remainingMs = 1e300;
    for (int r = 0; r < rounds; ++r) {
        panel.load(text);
        panel.Fedit->setText(Old);
        panel.Redit->setText(New);
        remainingMs = std::min(remainingMs, bench::millisecondsOf([&] { panel.panel.replaceRemaining(); }));
        if (r == 0 && panel.RichEdit1->text() != floorText) {
            std::fprintf(stderr, "Replace Remaining and the floor disagree on the document\n");
            return 1;
        }
    }

    const QString sedPath = QStandardPaths::findExecutable(QStringLiteral("sed"));
    const double sedMs = sedPath.isEmpty() ? -1 : sedMilliseconds(text, sedPath, Old, New);

    // Find Next for a word near the end, from the start of the document.
    QString needleText = text;
    const int needleAt = DocumentLength - 20;
    needleText.replace(needleAt, 5, QStringLiteral("fjord"));
    panel.load(needleText);
    panel.Fedit->setText(QStringLiteral("fjord"));
    panel.panel.findNext();  // lays the document out once, as a first search would
    if (panel.RichEdit1->selectionStart() != needleAt) {
        std::fprintf(stderr, "Find Next did not find the word near the end\n");
        return 1;
    }
    double readMs = 1e300;
    double findMs = 1e300;
    for (int r = 0; r < std::max(rounds, 5); ++r) {
        readMs = std::min(readMs, bench::millisecondsOf([&] { (void)panel.RichEdit1->text(); }));
        panel.RichEdit1->setSelection(0, 0);
        findMs = std::min(findMs, bench::millisecondsOf([&] { panel.panel.findNext(); }));
    }

    // What the loop of steps would cost, from a few steps at the document's start.
    panel.load(text);
    panel.Fedit->setText(Old);
    constexpr int SampleSteps = 10;
    const double sampleMs = bench::millisecondsOf([&] {
        for (int i = 0; i < SampleSteps; ++i)
            panel.panel.find(New);
    });

    const double toFloor = remainingMs / floorMs;
    std::printf("widget floor, one edit block:      %9.1f ms\n", floorMs);
    std::printf("Replace Remaining:                 %9.1f ms  %.2fx the floor (at most 1.5x: %s)\n", remainingMs,
                toFloor, verdict(toFloor, 1.5));
    if (sedMs > 0)
        std::printf("sed 's/%s/%s/g':                   %9.1f ms  Replace Remaining is %.1fx sed, the floor %.1fx\n",
                    qPrintable(Old), qPrintable(New), sedMs, remainingMs / sedMs, floorMs / sedMs);
    else
        std::printf("sed: not available\n");
    const double toRead = findMs / readMs;
    std::printf("reading the text once:             %9.1f ms\n", readMs);
    std::printf("Find Next near the end:            %9.1f ms  %.2fx one read (at most 3x: %s)\n", findMs, toRead,
                verdict(toRead, 3.0));
    std::printf("loop of steps instead, estimated:  %9.1f s   (%d steps took %.1f ms)\n",
                sampleMs / SampleSteps * (Occurrences + 1) / 1000.0, SampleSteps, sampleMs);

    // The same through the main window's own button, against the same edit
    // block in the same window, each until the window answers again.
    RunningProgram program;
    if (!program.start())
        return 1;
    double programFloorMs = 1e300;
    double programMs = 1e300;
    for (int r = 0; r < rounds; ++r) {
        if (!program.open(text))
            return 1;
        programFloorMs = std::min(programFloorMs, program.untilAnswering([&] {
            replaceDirectly(program.window->RichEdit1->document(), qtPositions);
        }));
        if (!program.open(text))
            return 1;
        program.window->RichEdit1->setSelection(0, 0);
        programMs = std::min(programMs, program.replaceRemaining(Old, New));
        if (r == 0 && program.window->RichEdit1->text() != floorText) {
            std::fprintf(stderr, "the main window's Replace Remaining and the floor disagree\n");
            return 1;
        }
    }
    const double programToFloor = programMs / programFloorMs;
    std::printf("main window, floor:                %9.1f ms\n", programFloorMs);
    std::printf("main window, Replace Remaining:    %9.1f ms  %.2fx the floor (at most 1.5x: %s)\n", programMs,
                programToFloor, verdict(programToFloor, 1.5));

    // Many replacements that grow the document up to the limit: the loop
    // stops at the first that would not fit whole.
    const QString grow = QStringLiteral("abcdefghijkl");
    const QString dense = benchmarkText(5'000'000, 390'000, QStringLiteral("foo"));
    const std::size_t denseHits = occurrencesIn(dense, QStringLiteral("foo"));
    double denseMs = 1e300;
    for (int r = 0; r < rounds; ++r) {
        if (!program.open(dense))
            return 1;
        program.window->RichEdit1->setSelection(0, 0);
        denseMs = std::min(denseMs, program.replaceRemaining(QStringLiteral("foo"), grow));
    }
    const int denseLength = program.window->RichEdit1->textLength();
    const std::size_t denseReplaced = occurrencesIn(program.window->RichEdit1->text(), grow);
    const double denseSedMs = sedPath.isEmpty() ? -1 : sedMilliseconds(dense, sedPath, QStringLiteral("foo"), grow);
    std::printf("5,000,000 positions, %zu x \"foo\" -> \"%s\": %zu replaced, %d positions after\n", denseHits,
                qPrintable(grow), denseReplaced, denseLength);
    std::printf("main window, Replace Remaining:    %9.1f ms", denseMs);
    if (denseSedMs > 0)
        std::printf("  sed (all of them): %.1f ms, %.1fx\n", denseSedMs, denseMs / denseSedMs);
    else
        std::printf("\n");
    if (denseLength > DocumentLength ||
        denseReplaced + occurrencesIn(program.window->RichEdit1->text(), QStringLiteral("foo")) != denseHits) {
        std::fprintf(stderr, "the dense replacement passed the limit or cut an occurrence\n");
        return 1;
    }
    return programToFloor <= 1.5 ? 0 : 1;
}
