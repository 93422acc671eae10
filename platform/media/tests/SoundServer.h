#pragma once
// For the tests that play the test disc (scripts/make-test-disc.sh: tones of
// 440, 660 and 880 Hz, each track's last two seconds at half the loudness)
// and check what is heard: a sound server of the test's own, PulseAudio with
// one null sink as the default output, started in the test's private runtime
// folder, and one recorder of the sink's monitor for the whole run.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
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

// A stretch of the recording that sounds the same throughout: "440", "660"
// or "880" followed by "loud" (the start of a track) or "soft" (its last two
// seconds), "silence", or "other" (a window where the sound changes).
struct Run {
    QString sound;
    double seconds;
};

// The recording cut in windows of 20 ms, each named by what it sounds like,
// and the windows that sound alike merged into runs.
inline QList<Run> runsOf(const QByteArray& pcm)
{
    constexpr qsizetype Window = Rate / 50 * FrameBytes;
    QList<Run> runs;
    for (qsizetype at = 0; at + Window <= pcm.size(); at += Window) {
        const QByteArray window = pcm.mid(at, Window);
        const int peak = peakOf(window);
        QString sound = QStringLiteral("other");
        if (peak < 200) {
            sound = QStringLiteral("silence");
        } else {
            const double frequency = frequencyOf(window);
            for (int tone : {440, 660, 880})
                if (std::abs(frequency - tone) < tone * 0.04 && peak > 4000)
                    sound = QStringLiteral("%1 %2").arg(tone).arg(peak > 12000 ? "loud" : "soft");
        }
        if (!runs.isEmpty() && runs.back().sound == sound)
            runs.back().seconds += 0.02;
        else
            runs.append({sound, 0.02});
    }
    return runs;
}

// The runs as one line, for the messages of failed checks.
inline QString describe(const QList<Run>& runs)
{
    QStringList parts;
    for (const Run& run : runs)
        parts << QStringLiteral("%1 %2 s").arg(run.sound).arg(run.seconds, 0, 'f', 2);
    return parts.join(QStringLiteral(", "));
}

// The tones heard, each once, in the order they first sound; silence and the
// windows between two sounds left out.
inline QStringList tonesOf(const QList<Run>& runs)
{
    QStringList tones;
    for (const Run& run : runs)
        if (run.sound != QLatin1String("silence") && run.sound != QLatin1String("other") && !tones.contains(run.sound))
            tones << run.sound;
    return tones;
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
        m_offset += m_heard.size();
        m_heard.clear();
        QTest::qWait(milliseconds);
        return m_heard;
    }

    // The place in the recording reached now, and what was heard from a
    // place on: a recording that goes on over a step of the test.
    qsizetype mark()
    {
        m_recorder.waitForReadyRead(10);
        m_heard += m_recorder.readAllStandardOutput();
        return m_offset + m_heard.size();
    }
    QByteArray since(qsizetype mark)
    {
        m_heard += m_recorder.readAllStandardOutput();
        const qsizetype from = std::max<qsizetype>(0, mark - m_offset);
        return m_heard.mid(from / FrameBytes * FrameBytes);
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
    qsizetype m_offset = 0;  // bytes recorded before m_heard's first
    bool m_running = false;
};

}  // namespace SoundCheck
