#pragma once
// For the tests that play the test disc (scripts/make-test-disc.sh: tones of
// 440, 660 and 880 Hz) and check what is heard: a sound server of the test's
// own, PulseAudio with one null sink as the default output, started in the
// test's private runtime folder, and one recorder of the sink's monitor for
// the whole run.

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace SoundCheck {

constexpr int Rate = 44100;
constexpr int FrameBytes = 4;  // 16-bit stereo
const QString SinkName = QStringLiteral("tessaly_test");

// The frequency of a 16-bit stereo little-endian recording, from the
// crossings of zero of its left channel; 0 for silence.
inline double frequencyOf(const QByteArray& pcm)
{
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    const qsizetype frames = pcm.size() / FrameBytes;
    qsizetype crossings = 0, first = -1, last = -1;
    for (qsizetype i = 1; i < frames; ++i)
        if ((s[2 * (i - 1)] < 0) != (s[2 * i] < 0) && std::abs(s[2 * i]) + std::abs(s[2 * (i - 1)]) > 200) {
            if (first < 0)
                first = i;
            last = i;
            ++crossings;
        }
    if (crossings < 5)
        return 0;
    return (crossings - 1) / 2.0 / (double(last - first) / Rate);
}

// The largest sample of the left channel.
inline int peakOf(const QByteArray& pcm)
{
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    int peak = 0;
    for (qsizetype i = 0; i + 1 < pcm.size() / 2; i += 2)
        peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

// Whether the recording holds the tone of the given frequency, within 2 %.
inline bool isTone(const QByteArray& pcm, double frequency)
{
    return std::abs(frequencyOf(pcm) - frequency) < frequency * 0.02;
}

class SoundServer : public QObject {
public:
    ~SoundServer() override
    {
        if (m_recorder.state() != QProcess::NotRunning) {
            m_recorder.terminate();
            m_recorder.waitForFinished();
        }
        stop();
    }

    // Starts the server and the recorder; false when either does not come up.
    bool start()
    {
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            return false;  // the server would go to the user's own folder
        const int rc = QProcess::execute(
            QStringLiteral("pulseaudio"),
            {QStringLiteral("--daemonize=yes"), QStringLiteral("--system=false"), QStringLiteral("-n"),
             QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
             QStringLiteral("module-native-protocol-unix"), QStringLiteral("-L"),
             QStringLiteral("module-null-sink sink_name=") + SinkName});
        if (rc != 0)
            return false;
        m_running = true;
        if (QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-sink"), SinkName}) != 0)
            return false;
        // Asking for a short latency also makes the null sink, which idles in
        // blocks of two seconds, play what it is given at once.
        connect(&m_recorder, &QProcess::readyReadStandardOutput, this,
                [this] { m_heard += m_recorder.readAllStandardOutput(); });
        m_recorder.start(QStringLiteral("parec"),
                         {QStringLiteral("--device=") + SinkName + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                          QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                          QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
        if (!m_recorder.waitForStarted())
            return false;
        return QTest::qWaitFor(
            [this] {
                const qint64 latency = sinkLatency();
                return latency >= 0 && latency < 100000;
            },
            5000);
    }

    // Ends the server, as when the sound system goes away under a program.
    bool stop()
    {
        if (!m_running)
            return true;
        m_running = false;
        return QProcess::execute(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")}) == 0;
    }

    // What the sink played in the next milliseconds.
    QByteArray listen(int milliseconds)
    {
        m_recorder.waitForReadyRead(50);
        m_heard.clear();
        QTest::qWait(milliseconds);
        return m_heard;
    }

private:
    // The sink's present latency in microseconds, as the server reports it.
    static qint64 sinkLatency()
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sinks")});
        pactl.waitForFinished();
        const auto match =
            QRegularExpression(QStringLiteral("^\\s*Latency: (\\d+) usec"), QRegularExpression::MultilineOption)
                .match(QString::fromLocal8Bit(pactl.readAllStandardOutput()));
        return match.hasMatch() ? match.captured(1).toLongLong() : -1;
    }

    QProcess m_recorder;
    QByteArray m_heard;
    bool m_running = false;
};

}  // namespace SoundCheck
