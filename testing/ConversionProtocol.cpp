#include "testing/ConversionProtocol.h"

#include "platform/Errors.h"

#include <QBuffer>

#include <vector>

namespace {

QByteArray spread(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(i * 37 + 11);
    return b;
}

// A file whose reads fail once `failAt` bytes were read, or whose writes stop
// short once `failAt` bytes were written.
class FailingDevice : public QIODevice {
public:
    FailingDevice(QByteArray data, qint64 failAt) : m_data(std::move(data)), m_failAt(failAt) {}
    qint64 size() const override { return m_data.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 at = pos();
        if (at >= m_failAt)
            return -1;
        const qint64 n = std::min({maxSize, m_failAt - at, qint64(m_data.size()) - at});
        std::memcpy(data, m_data.constData() + at, size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, std::max<qint64>(0, m_failAt - m_written));
        m_written += n;
        return n;
    }

private:
    QByteArray m_data;
    qint64 m_failAt;
    qint64 m_written = 0;
};

constexpr int kGuard = 16;
constexpr char kGuardByte = char(0xA5);

}  // namespace

void ConversionProtocolTest::eachReadFitsItsBufferAndTheTextNotItsSize_data()
{
    QTest::addColumn<QByteArray>("file");
    // clang-format off
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("x");
    QTest::newRow("15 bytes") << spread(15);
    QTest::newRow("16 bytes") << spread(16);
    QTest::newRow("17 bytes") << spread(17);
    QTest::newRow("zero bytes") << QByteArray(100, '\0');
    QTest::newRow("every byte value") << spread(256);
    QTest::newRow("200,000 bytes") << spread(200'000);
    // clang-format on
}

void ConversionProtocolTest::eachReadFitsItsBufferAndTheTextNotItsSize()
{
    QFETCH(QByteArray, file);
    QByteArray first;
    for (const int bufferSize : {TConversion::MinimumBufferSize, TConversion::MinimumBufferSize + 1, 4096, 65536}) {
        QBuffer stream(&file);
        stream.open(QIODevice::ReadOnly);
        const auto conversion = m_make();
        std::vector<char> buffer(size_t(bufferSize + kGuard), kGuardByte);
        QByteArray text;
        int produced = 0;
        for (qint64 calls = 0; (produced = conversion->ConvertRead(stream, buffer.data(), bufferSize)) > 0; ++calls) {
            QVERIFY2(produced < bufferSize, qPrintable(QStringLiteral("%1 of %2").arg(produced).arg(bufferSize)));
            QCOMPARE(buffer[size_t(produced)], '\0');
            QVERIFY2(calls <= file.size(), "the reading does not end");
            text.append(buffer.data(), produced);
        }
        QCOMPARE(produced, 0);
        QVERIFY(std::all_of(buffer.end() - kGuard, buffer.end(), [](char c) { return c == kGuardByte; }));
        QCOMPARE(conversion->ConvertRead(stream, buffer.data(), bufferSize), 0);
        QVERIFY(stream.atEnd());
        if (bufferSize == TConversion::MinimumBufferSize)
            first = text;
        QCOMPARE(text, first);
    }
    QCOMPARE(file.isEmpty(), first.isEmpty());

    // The loader's own loop collects the same text.
    QBuffer stream(&file);
    stream.open(QIODevice::ReadOnly);
    const auto conversion = m_make();
    QCOMPARE(readThroughConversion(stream, *conversion, 1 << 30).text, first);
}

void ConversionProtocolTest::aFailedReadIsReportedNotTakenForTheEnd_data()
{
    QTest::addColumn<int>("failAt");
    // clang-format off
    QTest::newRow("at once") << 0;
    QTest::newRow("inside the first line") << 7;
    QTest::newRow("after a line") << 16;
    QTest::newRow("far in") << 5000;
    // clang-format on
}

void ConversionProtocolTest::aFailedReadIsReportedNotTakenForTheEnd()
{
    QFETCH(int, failAt);
    const QByteArray file = spread(8000);
    {
        FailingDevice stream(file, failAt);
        stream.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        const auto conversion = m_make();
        std::vector<char> buffer(TConversion::MinimumBufferSize);
        int produced = 0;
        for (int calls = 0; calls <= file.size(); ++calls) {
            produced = conversion->ConvertRead(stream, buffer.data(), int(buffer.size()));
            if (produced <= 0)
                break;
        }
        QVERIFY2(produced < 0, "a failed read ended the text as if the file had ended there");
    }
    FailingDevice stream(file, failAt);
    stream.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    const auto conversion = m_make();
    try {
        (void)readThroughConversion(stream, *conversion, 1 << 30);
        QFAIL("a failed read loaded");
    } catch (const TessalyError& e) {
        QCOMPARE(e.message(), QStringLiteral("Failed to Load Stream"));
    }
}

void ConversionProtocolTest::aPieceNotWrittenWholeIsReported()
{
    const QByteArray text = spread(200'000);
    QByteArray written;
    QBuffer whole(&written);
    whole.open(QIODevice::WriteOnly);
    writeThroughConversion(whole, *m_make(), text);
    QVERIFY(!written.isEmpty());

    FailingDevice full(QByteArray(), 70'000);
    full.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    try {
        writeThroughConversion(full, *m_make(), text);
        QFAIL("a short write went unnoticed");
    } catch (const TessalyError& e) {
        QCOMPARE(e.message(), QStringLiteral("Failed to Save Stream"));
    }
}
