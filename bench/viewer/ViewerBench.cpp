// The file viewer on a folder of 100,000 files and on a 256 MB text file:
// how long the window is held up by each step (choosing the folder, the
// listing's arrival, a filter change, choosing the text file, its text's
// arrival) and the process's peak memory. Targets: no step holds the window
// a second or more, and the peak stays under 1 GB.
//
//   bench_viewer [files]

#include "accessories/FileViewer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/system/IniFile.h"
#include "testing/BenchSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Milliseconds between two turns of the event loop at most, while `done` is not yet true.
double longestStall(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer total;
    total.start();
    QElapsedTimer turn;
    turn.start();
    double longest = 0;
    while (!done() && total.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, double(turn.nsecsElapsed()) / 1e6);
        turn.restart();
        QThread::msleep(1);
    }
    return longest;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::runHeadless();
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir folder;
    setSettingsFilePathForTesting(folder.filePath("tessaly.ini"));
    Dialogs::setResponder([](const Dialogs::Request&) { return Dialogs::Answer::Ok; });

    const QString many = folder.filePath("many");
    QDir().mkpath(many);
    const char* endings[] = {".txt", ".bmp", ".dbf", ".wav", ".c", ".log", ".TXT", ".ini"};
    for (int i = 0; i < files; ++i) {
        const QByteArray name = QFile::encodeName(many) + "/file-" + QByteArray::number(i) + endings[i % 8];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    const QString large = folder.filePath("large.txt");
    {
        QFile out(large);
        if (!out.open(QIODevice::WriteOnly))
            return 2;
        const QByteArray block = QByteArray("a line of text in a large file, one of very many\n").repeated(20000);
        while (out.size() < 256LL * 1024 * 1024)
            out.write(block);
    }

    TForm9 viewer;
    viewer.show();
    if (!QTest::qWaitForWindowExposed(&viewer))
        return 2;
    bool missed = false;
    const auto report = [&missed](const char* step, double ms) {
        std::printf("%-40s %8.1f ms%s\n", step, ms, ms >= 1000 ? "  MISSED (1000 ms)" : "");
        std::fflush(stdout);
        missed = missed || ms >= 1000;
    };

    report("choose the folder", bench::millisecondsOf([&] { viewer.setDirectory(many); }));
    report("longest stall until it is listed", longestStall([&] { return !viewer.isListing(); }, 60000));
    std::printf("%-40s %8d\n", "files listed (Text Files)", viewer.FileListBox1->count());
    report("filter change to All Files", bench::millisecondsOf([&] {
               viewer.FilterComboBox1->setCurrentIndex(viewer.FilterComboBox1->count() - 1);
           }));
    std::printf("%-40s %8d\n", "files listed (All Files)", viewer.FileListBox1->count());

    viewer.setDirectory(folder.path());
    longestStall([&] { return !viewer.isListing(); }, 60000);
    const QList<QListWidgetItem*> items = viewer.FileListBox1->findItems("large.txt", Qt::MatchExactly);
    if (items.size() != 1)
        return 2;
    report("choose the 256 MB text file", bench::millisecondsOf([&] { items.first()->setSelected(true); }));
    report("longest stall until its text shows", longestStall([&] { return !viewer.isReadingText(); }, 60000));

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = double(usage.ru_maxrss) / 1024.0;
    std::printf("%-40s %8.0f MB%s\n", "peak memory", peakMb, peakMb >= 1024 ? "  MISSED (1024 MB)" : "");
    missed = missed || peakMb >= 1024;
    return missed ? 1 : 0;
}
