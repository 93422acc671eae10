// How long "Replace Remaining" and "Find Next" take on a document at the text
// limit, in the main window, until it answers again.
//
//   bench_search [rounds]
//
// Replace Remaining replaces 100,000 hits in 8,000,000 positions. Its floors
// do the same replacements and nothing else: sed, a whole process that reads
// the file and writes the result (what the job costs with a program to start
// and two files to pass), and QString::replace on the text in memory (the
// edit alone). Neither lays anything out: the cost of showing the result is
// the window's to keep small. Target: at most 5x sed (medians of `rounds`
// runs, default 3). The result must be the floor's text.
//
// Find Next from the start for a word near the end, against reading the text
// once: no target of its own; today's ratio is kept, and a ratio more than
// 25% above it is a regression.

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
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QProcess sed;
        sed.setStandardOutputFile(dir.filePath(QStringLiteral("out.txt")));
        const double ms = bench::millisecondsOf([&] {
            sed.start(sedPath, {QStringLiteral("s/%1/%2/g").arg(from, to), in});
            sed.waitForFinished(-1);
        });
        if (sed.exitStatus() != QProcess::NormalExit || sed.exitCode() != 0)
            return -1;
        times.push_back(ms);
    }
    return bench::median(times);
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

constexpr double SedTarget = 5.0;
constexpr double FindTodayRatio = 1.50;  // with the stock layout
constexpr double Margin = 1.25;

}  // namespace

int main(int argc, char** argv)
{
    bench::runHeadless();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    Dialogs::setResponder([](const Dialogs::Request&) { return Dialogs::Answer::Ok; });

    const QString text = benchmarkText(DocumentLength, Occurrences, Old);
    const std::size_t hits = occurrencesIn(text, Old);
    std::printf("document: %lld positions in lines of %d, %zu occurrences of \"%s\" replaced by \"%s\"\n",
                (long long)text.size(), LineLength, hits, qPrintable(Old), qPrintable(New));
    if (text.size() != DocumentLength || hits != std::size_t(Occurrences)) {
        std::fprintf(stderr, "the benchmark document came out wrong\n");
        return 1;
    }

    // The floors: the replacements in memory, and sed on the file.
    QString replaced;
    std::vector<double> memory;
    for (int r = 0; r < std::max(rounds, 5); ++r) {
        QString copy = text;
        memory.push_back(bench::millisecondsOf([&] { copy.replace(Old, New); }));
        replaced = copy;
    }
    const double memoryMs = bench::median(memory);
    const QString sedPath = QStandardPaths::findExecutable(QStringLiteral("sed"));
    const double sedMs = sedPath.isEmpty() ? -1 : sedMilliseconds(text, sedPath, Old, New);

    // Replace Remaining through the main window's own button, until the
    // window answers again, on the document opened through File > Open.
    RunningProgram program;
    if (!program.start())
        return 1;
    std::vector<double> remaining;
    for (int r = 0; r < rounds; ++r) {
        if (!program.open(text))
            return 1;
        program.window->RichEdit1->setSelection(0, 0);
        remaining.push_back(program.replaceRemaining(Old, New));
        if (r == 0 && program.window->RichEdit1->text() != replaced) {
            std::fprintf(stderr, "the main window's Replace Remaining and QString::replace disagree\n");
            return 1;
        }
    }
    const double remainingMs = bench::median(remaining);
    std::printf("QString::replace in memory:        %9.1f ms\n", memoryMs);
    bool met = sedMs > 0;
    if (sedMs > 0) {
        std::printf("sed 's/%s/%s/g' file > file:       %9.1f ms\n", qPrintable(Old), qPrintable(New), sedMs);
        std::printf("main window, Replace Remaining:    %9.1f ms  %.1fx in memory\n", remainingMs,
                    remainingMs / memoryMs);
        bench::verdict("Replace Remaining vs sed", remainingMs / sedMs, SedTarget, false);
        met = remainingMs / sedMs <= SedTarget;
    } else {
        std::printf("sed: not available (make bench installs it) MISSED\n");
    }

    // Find Next for a word near the end, from the start of the document.
    Panel panel;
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
    std::vector<double> read, find;
    for (int r = 0; r < std::max(rounds, 5); ++r) {
        read.push_back(bench::millisecondsOf([&] { (void)panel.RichEdit1->text(); }));
        panel.RichEdit1->setSelection(0, 0);
        find.push_back(bench::millisecondsOf([&] { panel.panel.findNext(); }));
    }
    const double readMs = bench::median(read);
    const double findMs = bench::median(find);
    std::printf("reading the text once:             %9.1f ms\n", readMs);
    std::printf("Find Next near the end:            %9.1f ms\n", findMs);
    const double findTarget = FindTodayRatio * Margin;
    bench::verdict("Find Next vs one read (today 1.50, +25%)", findMs / readMs, findTarget, false);
    met = met && findMs / readMs <= findTarget;

    // Many replacements that grow the document up to the limit: the loop
    // stops at the first that would not fit whole. Reported, and checked.
    const QString grow = QStringLiteral("abcdefghijkl");
    const QString dense = benchmarkText(5'000'000, 390'000, QStringLiteral("foo"));
    const std::size_t denseHits = occurrencesIn(dense, QStringLiteral("foo"));
    if (!program.open(dense))
        return 1;
    program.window->RichEdit1->setSelection(0, 0);
    const double denseMs = program.replaceRemaining(QStringLiteral("foo"), grow);
    const int denseLength = program.window->RichEdit1->textLength();
    const std::size_t denseReplaced = occurrencesIn(program.window->RichEdit1->text(), grow);
    const double denseSedMs = sedPath.isEmpty() ? -1 : sedMilliseconds(dense, sedPath, QStringLiteral("foo"), grow);
    std::printf("5,000,000 positions, %zu x \"foo\" -> \"%s\": %zu replaced, %d positions after\n", denseHits,
                qPrintable(grow), denseReplaced, denseLength);
    std::printf("main window, Replace Remaining:    %9.1f ms  sed (all of them): %.1f ms\n", denseMs, denseSedMs);
    if (denseLength > DocumentLength ||
        denseReplaced + occurrencesIn(program.window->RichEdit1->text(), QStringLiteral("foo")) != denseHits) {
        std::fprintf(stderr, "the dense replacement passed the limit or cut an occurrence\n");
        return 1;
    }
    program.window->RichEdit1->setModified(false);
    return met ? 0 : 1;
}
