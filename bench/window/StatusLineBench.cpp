// The status line: what one update costs on a document at the text limit
// against an empty one, and what an idle main window with its running clock
// costs in processor time.

#include "WindowBench.h"
#include "platform/document/DocumentControl.h"
#include "shell/StatusLine.h"
#include "testing/BenchSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

// Nanoseconds per status-line update, best of several rounds.
double updateCost(TForm1& window)
{
    constexpr int updates = 20000;
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < updates; ++i)
            window.statusLine().Timer12Timer();
        best = std::min(best, double(clock.nsecsElapsed()) / updates);
    }
    return best;
}

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::runHeadless();
    QApplication app(argc, argv);
    QTemporaryDir folder;

    const std::unique_ptr<TForm1> shown = shownMainWindow(folder);
    if (!shown)
        return 1;
    TForm1& window = *shown;

    // Idle: the window with its clock, for ten seconds.
    const double before = processorSeconds();
    QElapsedTimer idle;
    idle.start();
    QEventLoop loop;
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    loop.exec();
    const double used = processorSeconds() - before;
    const double idleShare = used / (idle.elapsed() / 1000.0);
    std::printf("idle main window over %.1f s: %.3f s of processor time, %.2f%% of one core (target < 1%%)\n",
                idle.elapsed() / 1000.0, used, 100.0 * used / (idle.elapsed() / 1000.0));
    const double empty = updateCost(window);

    // 100,000 lines of 78 characters: 8,000,000 positions.
    QString line(78, u'x');
    line += QStringLiteral("\r\n");
    QString text;
    text.reserve(8'000'000);
    for (int i = 0; i < 100'000; ++i)
        text += line;
    window.RichEdit1->setText(text);
    // The layout of a large document goes on in the background; measure once
    // its size has stopped changing for a second.
    QElapsedTimer settle;
    settle.start();
    QElapsedTimer quiet;
    quiet.start();
    QObject::connect(window.RichEdit1->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                     [&quiet] { quiet.restart(); });
    while (quiet.elapsed() < 1000 && settle.elapsed() < 300'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("layout of 8,000,000 characters settled after %.1f s\n", settle.elapsed() / 1000.0);
    window.RichEdit1->setSelection(7'999'900, 7'999'900);
    window.statusLine().Timer12Timer();
    const double full = updateCost(window);
    std::printf("status line update: empty document %.0f ns, 8,000,000 characters %.0f ns, ratio %.2f (target <= 2)\n",
                empty, full, full / empty);
    std::printf("  shown: %s\n", qPrintable(window.findChild<QLabel*>(QStringLiteral("Panel5"))->text()));

    window.RichEdit1->setModified(false);
    const bool met = full / empty <= 2.0 && idleShare < 0.01;
    return met ? 0 : 1;
}
