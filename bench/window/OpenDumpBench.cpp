// Opening a 1.5 MB binary through File > Open, as a user does it: the first
// open of a session, in a freshly started window each time (it pays the
// scratch read that the hex preparation makes before the hex entries exist),
// and the load as a dump until the editor has painted it; against
// QPlainTextEdit::setPlainText of the same dump, also the first in a fresh
// process. The two run in turns, one of each a round; the ratio is taken
// round by round. The whole dump must be in the document (7,864,320
// positions, within the window's text limit), or the open counts as failed.
//
// No target of its own: today's ratio (1.49) is kept, and
// a ratio more than 25% above it is a regression.
//
//   bench_open_dump [rounds]
//   bench_open_dump --case ours|plain BINARY DUMP

#include "WindowBench.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/document/DocumentControl.h"
#include "testing/BenchSupport.h"
#include "testing/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

constexpr qsizetype BinaryBytes = 1536 * 1024;
constexpr int DumpPositions = 7'864'320;  // 98,304 lines of 78 characters and CR LF
constexpr double TodayRatio = 1.49;
constexpr double Margin = 1.25;

// One open in this fresh process; prints "open <seconds>". The window also
// writes the dump it shows to DUMP, for the floor.
int runCase(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QByteArray kind = argv[2];
    const QString binary = QString::fromLocal8Bit(argv[3]);
    const QString dumpPath = QString::fromLocal8Bit(argv[4]);
    double seconds = -1;
    if (kind == "ours") {
        QTemporaryDir folder;
        const std::unique_ptr<TForm1> shown = shownMainWindow(folder);
        if (!shown)
            return 1;
        FileDialogs::setResponder([&binary](const FileDialogs::Request&) {
            return FileDialogs::Result{true, binary, false};
        });
        QAction* open = shown->menuItem(QStringLiteral("Open1"));
        seconds = bench::millisecondsOf([&] {
                      open->trigger();
                      QApplication::processEvents();
                      shown->RichEdit1->viewport()->repaint();
                  }) /
                  1e3;
        if (shown->RichEdit1->textLength() != DumpPositions) {
            std::fprintf(stderr, "the window holds %d positions of the dump, not %d\n", shown->RichEdit1->textLength(),
                         DumpPositions);
            return 1;
        }
        QFile dump(dumpPath);
        if (!dump.exists() && (!dump.open(QIODevice::WriteOnly) || dump.write(shown->RichEdit1->text().toUtf8()) < 0))
            return 1;
        shown->RichEdit1->setModified(false);
    } else {
        QFile dump(dumpPath);
        if (!dump.open(QIODevice::ReadOnly))
            return 1;
        const QString text = QString::fromUtf8(dump.readAll());
        QPlainTextEdit plain;
        plain.resize(1000, 700);
        plain.show();
        if (!QTest::qWaitForWindowExposed(&plain))
            return 1;
        seconds = bench::millisecondsOf([&] {
                      plain.setPlainText(text);
                      QApplication::processEvents();
                      plain.viewport()->repaint();
                  }) /
                  1e3;
    }
    std::printf("open %.6f\n", seconds);
    return 0;
}

// Seconds of one open in a fresh process, or -1.
double timedCase(const char* kind, const QString& binary, const QString& dump)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--case"), QString::fromLatin1(kind), binary, dump});
    if (!child.waitForFinished(120'000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("open "))
            return line.mid(5).toDouble();
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::runHeadless();
    if (argc == 5 && std::strcmp(argv[1], "--case") == 0)
        return runCase(argc, argv);
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir folder;
    const QString binary = folder.filePath(QStringLiteral("program.exe"));
    const QString dump = folder.filePath(QStringLiteral("program-dump.txt"));
    if (!TestSupport::writeFile(binary, bench::binaryBytes(BinaryBytes)))
        return 1;
    // Not counted: the files come into the cache and the dump is written.
    if (timedCase("ours", binary, dump) < 0 || timedCase("plain", binary, dump) < 0) {
        std::printf("the window could not open the whole dump MISSED\n");
        return 1;
    }
    std::vector<double> ours, plain, ratios;
    for (int round = 0; round < rounds; ++round) {
        const double a = timedCase("ours", binary, dump);
        const double b = timedCase("plain", binary, dump);
        if (a < 0 || b < 0) {
            std::printf("an open failed MISSED\n");
            return 1;
        }
        ours.push_back(a);
        plain.push_back(b);
        ratios.push_back(a / b);
    }
    const double ratio = bench::median(ratios);
    std::printf(
        "File > Open of a 1.5 MB binary as a dump (%d positions), first open of a session: %.3f s "
        "(median of %d)\n",
        DumpPositions, bench::median(ours), rounds);
    std::printf("QPlainTextEdit::setPlainText of the dump, first in a process:              %.3f s\n",
                bench::median(plain));
    bench::verdict("first open through the menu vs QPlainTextEdit (today 1.49, +25%)", ratio, TodayRatio * Margin,
                   false);
    return ratio <= TodayRatio * Margin ? 0 : 1;
}
