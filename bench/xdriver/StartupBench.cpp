// Start-up: from the start of the process until its main window is on the
// screen, drawn, and answers (a _NET_WM_PING sent after the first drawing is
// answered from its event loop), the program against a bare Qt window of the
// same size (the least any Qt Widgets program pays: the libraries, the
// connection to the server, one window), in turns, each start a fresh
// process; FeatherPad's start for reference. The program runs from a copy in
// a scratch folder, so that it finds no settings file of an earlier run and
// leaves none behind. Target: at most 1.5x the bare window (median of the
// round-by-round ratios).
//
//   bench_startup [rounds]

#include "Editors.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>

using namespace xbench;

namespace {

constexpr double RatioTarget = 1.5;

// Milliseconds until the window answers, or -1.
double startOnce(Screen& screen, const std::vector<std::string>& argv)
{
    Child child;
    if (!child.start(argv, childEnvironment(), argv.front() == "featherpad"))
        return -1;
    const Screen::StartUp up = screen.startUp(child, 60'000);
    child.stop();
    return up.answering;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    Screen screen;
    if (!screen.open())
        return 2;
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("tessaly"));
    if (!QFile::copy(QStringLiteral(BENCH_PROGRAM), program))
        return 2;
    const std::vector<std::string> ours{program.toStdString()};
    const std::vector<std::string> bare{BENCH_BARE_WINDOW};
    const std::vector<std::string> featherPad{"featherpad", "--standalone"};

    // One start of each first, not counted: the files come into the cache.
    for (const auto* command : {&ours, &bare, &featherPad})
        startOnce(screen, *command);
    std::map<const void*, std::vector<double>> times;
    std::vector<double> ratios;
    bool failed = false;
    for (int round = 0; round < rounds; ++round) {
        double a = -1, b = -1;
        for (const auto* command : {&ours, &bare, &featherPad}) {
            const double t = startOnce(screen, *command);
            if (t < 0 && command != &featherPad)
                failed = true;
            if (t >= 0)
                times[command].push_back(t);
            if (command == &ours)
                a = t;
            else if (command == &bare)
                b = t;
        }
        if (a > 0 && b > 0)
            ratios.push_back(a / b);
    }
    const double ratio = median(ratios);
    const bool met = !failed && ratio > 0 && ratio <= RatioTarget;
    std::printf(
        "start-up until the window answers, median of %d starts: Tessaly %.1f ms, bare Qt window %.1f ms, "
        "FeatherPad %.1f ms\n",
        rounds, median(times[&ours]), median(times[&bare]), median(times[&featherPad]));
    std::printf("Tessaly vs the bare Qt window: ratio %.2f (target <= %.2f) %s\n", ratio, RatioTarget,
                met      ? "MET"
                : failed ? "MISSED (a start did not answer)"
                         : "MISSED");
    return met ? 0 : 1;
}
