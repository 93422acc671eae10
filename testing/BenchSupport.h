#pragma once
// Small helpers shared by the benchmarks of the document files.

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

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
