#pragma once
// Small helpers shared by the benchmarks: the headless start, timings and
// their medians, the synced write a save is measured against.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

// Benchmarks run headless unless the caller chose a platform; before the
// application object is made.
inline void runHeadless()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The middle value; of an even count the upper of the two middle ones.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds one run of `work` takes.
inline double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Writes the bytes to a new file and waits until they are on the disk
// (fdatasync): what writing a file of that size costs at the least.
inline bool writeSynced(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fdatasync(fd) == 0;
    ::close(fd);
    return ok;
}

// The best of `runs` timings of `work`, in seconds. `prepare` runs before
// each timing and is not counted.
inline double bestOf(int runs, const std::function<void()>& work, const std::function<void()>& prepare = {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    return *std::min_element(times.begin(), times.end());
}

// Bytes that look like a binary: no long runs, every value present.
inline QByteArray binaryBytes(qsizetype size)
{
    QByteArray b(size, Qt::Uninitialized);
    quint64 x = 0x9E3779B97F4A7C15ull;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        b[i] = char(x);
    }
    return b;
}

inline void verdict(const char* what, double ratio, double target, bool higherIsBetter)
{
    const bool met = higherIsBetter ? ratio >= target : ratio <= target;
    std::printf("%s: ratio %.2f (target %s %.2f) %s\n", what, ratio, higherIsBetter ? ">=" : "<=", target,
                met ? "MET" : "MISSED");
}

}  // namespace bench
