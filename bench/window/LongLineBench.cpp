// Documents of one size in different shapes, opened through File > Open and
// scrolled to their end as a user does it: one unbroken line, one line of
// words, runs just short of the point where the editor stops wrapping at word
// boundaries, against the same number of characters in 80-character lines.
//
// A last case opens the 80-character lines while the editor holds one
// unbroken line, as a user opens the next file.
//
//   bench_long_lines [repetitions [seconds]]
//   bench_long_lines --case <characters> <run> [<run opened before>]
//
// Every open runs in a freshly started editor, a program of its own (the
// second form, which can also be run alone, without any time limit), which
// prints the time as soon as it is measured. The first form runs each case
// `repetitions` times (default 3), prints its median against the
// 80-character lines of its size as soon as the case is done, and ends a case
// that has not finished within `seconds` in all (default 60, the untimed open
// before the timed one included) as missed, so that one slow case cannot hold
// up the rest.

#include "WindowBench.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/document/DocumentControl.h"
#include "testing/BenchSupport.h"
#include "testing/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr int LineRun = 78;  // letters before each CR LF of the reference

// `size` characters: `run` letters, then a blank (a line break when the run
// is 78), again and again; a run of 0 is one line without any blank.
QByteArray shapedText(qsizetype size, int run)
{
    QByteArray text;
    text.reserve(size);
    qsizetype i = 0;
    while (text.size() < size) {
        if (run == LineRun && i % 80 == LineRun) {
            text += "\r\n";
            i += 2;
            continue;
        }
        const bool blank = run > 0 && run != LineRun && i % (run + 1) == run;
        text += blank ? ' ' : char('a' + i % 26);
        ++i;
    }
    text.truncate(size);
    return text;
}

// Seconds from File > Open until the end of the document is laid out, scrolled
// to and painted.
double openAndScroll(TForm1& window, QAction* open)
{
    DocumentControl& editor = *window.RichEdit1;
    editor.setModified(false);
    QElapsedTimer clock;
    clock.start();
    open->trigger();
    QTextDocument* doc = editor.document();
    auto laidOut = [doc] {
        const QTextLayout* layout = doc->lastBlock().layout();
        return layout && layout->lineCount() > 0;
    };
    while (!laidOut())
        QCoreApplication::processEvents();
    editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum());
    editor.viewport()->repaint();
    QCoreApplication::processEvents();
    return clock.nsecsElapsed() / 1e9;
}

// One open in a freshly started editor, or in one that has opened the
// document of shape `overRun` first (not timed): prints "open" as the timed
// open starts and "run <seconds>" the moment it has finished.
int runCase(int argc, char** argv, qsizetype size, int run, std::optional<int> overRun)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const std::unique_ptr<TForm1> shown = shownMainWindow(folder);
    if (!shown)
        return 1;
    TForm1& window = *shown;
    QAction* open = window.menuItem("Open1");
    QString path;
    FileDialogs::setResponder([&path](const FileDialogs::Request&) { return FileDialogs::Result{true, path, false}; });
    auto written = [&](int shape) {
        path = folder.filePath(QStringLiteral("shape-%1-%2.txt").arg(size).arg(shape));
        return TestSupport::writeFile(path, shapedText(size, shape));
    };
    if (overRun) {
        if (!written(*overRun))
            return 1;
        openAndScroll(window, open);
    }
    if (!written(run))
        return 1;
    std::printf("open\n");
    std::fflush(stdout);
    std::printf("run %.6f\n", openAndScroll(window, open));
    std::fflush(stdout);
    window.RichEdit1->setModified(false);
    return 0;
}

struct Timing {
    std::vector<double> runs;  // seconds of each open that finished
    double unfinished = 0;     // seconds the open that was ended had run
    bool finished = false;     // every repetition ran within the time allowed
    double median() const { return bench::median(runs); }
};

// Runs the case `repetitions` times, each in a program of its own, and
// collects the times; ends it once `seconds` have passed in all.
Timing timedCase(qsizetype size, int run, std::optional<int> overRun, int repetitions, int seconds)
{
    Timing timing;
    QElapsedTimer clock;
    clock.start();
    const qint64 allowed = seconds * 1000LL;
    QStringList arguments{QStringLiteral("--case"), QString::number(size), QString::number(run)};
    if (overRun)
        arguments << QString::number(*overRun);
    for (int i = 0; i < repetitions && clock.elapsed() < allowed; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        if (!child.waitForStarted())
            return timing;
        qint64 openedAt = -1;
        auto readLines = [&] {
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line == "open")
                    openedAt = clock.elapsed();
                else if (line.startsWith("run "))
                    timing.runs.push_back(line.mid(4).toDouble());
            }
        };
        while (child.state() != QProcess::NotRunning && clock.elapsed() < allowed) {
            child.waitForReadyRead(int(std::max<qint64>(1, allowed - clock.elapsed())));
            readLines();
        }
        if (child.state() != QProcess::NotRunning) {
            if (openedAt >= 0 && int(timing.runs.size()) == i)
                timing.unfinished = (clock.elapsed() - openedAt) / 1e3;
            child.kill();
            child.waitForFinished();
            return timing;
        }
        readLines();
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || int(timing.runs.size()) != i + 1)
            return timing;
    }
    timing.finished = int(timing.runs.size()) == repetitions;
    return timing;
}

// "1.234 s (median of 3)", or what is known of a case that did not finish.
QByteArray described(const Timing& timing, int repetitions, int seconds)
{
    if (timing.finished)
        return QByteArray::number(timing.median(), 'f', 3) + " s (median of " + QByteArray::number(repetitions) + ")";
    QByteArray text = "did not finish in " + QByteArray::number(seconds) + " s (" +
                      QByteArray::number(timing.runs.size()) + " of " + QByteArray::number(repetitions) +
                      " opens finished";
    for (size_t i = 0; i < timing.runs.size(); ++i)
        text += (i == 0 ? ": " : ", ") + QByteArray::number(timing.runs[i], 'f', 3) + " s";
    if (timing.unfinished > 0)
        text += "; the open ended had run " + QByteArray::number(timing.unfinished, 'f', 1) + " s";
    return text + ")";
}

}  // namespace

int main(int argc, char** argv)
{
    bench::runHeadless();
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--case") == 0)
        return runCase(argc, argv, std::atoll(argv[2]), std::atoi(argv[3]),
                       argc == 5 ? std::optional<int>(std::atoi(argv[4])) : std::nullopt);

    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    struct Shape {
        const char* name;
        int run;
        std::optional<int> over;  // the shape the editor holds before the open
    };
    const Shape shapes[] = {
        {"one unbroken line", 0, {}},
        {"one line of 6-letter words", 6, {}},
        {"one line of runs just short of wrapping anywhere", DocumentControl::LongRunLength - 1, {}},
        {"80-character lines opened over one unbroken line", LineRun, 0},
    };
    std::printf(
        "File > Open, scroll to the end and paint, in a freshly started editor; median of %d opens, "
        "at most %d s per case\n",
        repetitions, seconds);
    std::fflush(stdout);
    bool met = true;
    for (const qsizetype size : {qsizetype(500'000), qsizetype(8'000'000)}) {
        const Timing reference = timedCase(size, LineRun, {}, repetitions, seconds);
        std::printf("%9lld characters, %-50s %s\n", static_cast<long long>(size), "80-character lines",
                    described(reference, repetitions, seconds).constData());
        std::fflush(stdout);
        met = met && reference.finished;
        for (const Shape& shape : shapes) {
            const Timing timing = timedCase(size, shape.run, shape.over, repetitions, seconds);
            std::printf("%9lld characters, %-50s %s\n", static_cast<long long>(size), shape.name,
                        described(timing, repetitions, seconds).constData());
            const QString what = QStringLiteral("  %1 vs 80-character lines").arg(shape.name);
            if (timing.finished && reference.finished) {
                const double ratio = timing.median() / reference.median();
                bench::verdict(qPrintable(what), ratio, 3.0, false);
                met = met && ratio <= 3.0;
            } else if (reference.finished) {
                // The slowest open, finished or ended, took at least this long.
                double slowest = timing.unfinished;
                for (const double s : timing.runs)
                    slowest = std::max(slowest, s);
                std::printf("%s: slowest open %.1f s or more, ratio above %.2f (target <= 3.00) MISSED\n",
                            qPrintable(what), slowest, slowest / reference.median());
                met = false;
            } else {
                std::printf("%s: no ratio, the 80-character lines did not finish MISSED\n", qPrintable(what));
                met = false;
            }
            std::fflush(stdout);
        }
    }
    return met ? 0 : 1;
}
