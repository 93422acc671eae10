// A dBASE table of 5,000,000 records, written here as the format describes
// it, opened by the tables page's model with the window's event loop
// running: the time until its first rows show, the longest pause of the loop
// while the rest is read (a 5 ms timer's longest gap), and the peak memory,
// against the goals: first rows within 0.2 s, no pause over 0.1 s, under 1 GB.

#include "accessories/TableGridModel.h"
#include "testing/BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// ID N(9), NAME C(20), BORN D, OK L.
bool writeTable(const QString& path, quint32 records)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    constexpr int recordLength = 1 + 9 + 20 + 8 + 1;
    QByteArray head(32, '\0');
    head[0] = 0x03;
    std::memcpy(head.data() + 4, &records, 4);
    const quint16 headerLength = 32 + 4 * 32 + 1;
    const quint16 length = recordLength;
    std::memcpy(head.data() + 8, &headerLength, 2);
    std::memcpy(head.data() + 10, &length, 2);
    head[29] = 0x03;
    const struct {
        const char* name;
        char type;
        char width;
    } fields[] = {{"ID", 'N', 9}, {"NAME", 'C', 20}, {"BORN", 'D', 8}, {"OK", 'L', 1}};
    for (const auto& field : fields) {
        QByteArray descriptor(32, '\0');
        std::strncpy(descriptor.data(), field.name, 11);
        descriptor[11] = field.type;
        descriptor[16] = field.width;
        head += descriptor;
    }
    head += '\r';
    if (file.write(head) != head.size())
        return false;
    QByteArray chunk;
    for (quint32 n = 0; n < records; ++n) {
        char record[recordLength + 1];
        std::snprintf(record, sizeof record, " %9u%-20.20s%04u%02u%02u%c", n, qPrintable(QString("person %1").arg(n)),
                      1950 + n % 70, 1 + n % 12, 1 + n % 28, n % 2 ? 'T' : 'F');
        chunk.append(record, recordLength);
        if (chunk.size() > (1 << 22) || n + 1 == records) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return file.write("\x1A", 1) == 1;
}

// The most memory the process has held, in MB.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::runHeadless();
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.dbf"));
    constexpr quint32 records = 5'000'000;
    if (!writeTable(path, records))
        return 1;
    const double before = peakMegabytes();

    TableGridModel model;
    QElapsedTimer clock;
    clock.start();
    if (!model.openTable(path))
        return 1;
    const double firstRows = clock.nsecsElapsed() / 1e9;

    double longestPause = 0;
    qint64 lastTick = clock.nsecsElapsed();
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestPause = std::max(longestPause, (now - lastTick) / 1e9);
        lastTick = now;
        if (model.progress() != TableGridModel::Progress::Reading)
            app.quit();
    });
    ticks.start(5);
    app.exec();
    const double total = clock.nsecsElapsed() / 1e9;
    const double peak = peakMegabytes();

    std::printf("a table of %u records: first %d rows in %.3f s, %d rows in %.2f s (%s)\n", records,
                std::min(model.rowCount(), 1000), firstRows, model.rowCount(), total,
                model.progress() == TableGridModel::Progress::Bounded ? "bounded" : "whole");
    std::printf("longest pause of the event loop: %.3f s; peak memory %.0f MB (%.0f MB before opening)\n", longestPause,
                peak, before);
    bench::verdict("first rows, s", firstRows, 0.2, false);
    bench::verdict("longest pause, s", longestPause, 0.1, false);
    bench::verdict("peak memory, GB", peak / 1024, 1.0, false);
    return firstRows <= 0.2 && longestPause <= 0.1 && peak <= 1024 ? 0 : 1;
}
