// The conversion registry, the reading and writing protocol, and the
// plain-text codec. No widgets.

#include "platform/Errors.h"
#include "platform/document/docio/Conversion.h"
#include "platform/document/docio/PlainText.h"

#include <QBuffer>
#include <QTest>

namespace {

// A conversion that says which registry entry made it.
class Tagged : public TConversion {
public:
    explicit Tagged(int id) : id(id) {}
    const int id;
};

ConversionFactory tagged(int id)
{
    return [id] { return std::make_unique<Tagged>(id); };
}

int tagOf(const QString& path)
{
    auto conversion = conversionForFile(path);
    auto* t = dynamic_cast<Tagged*>(conversion.get());
    return t ? t->id : 0;  // 0: the plain conversion
}

// Produces `lines` pieces of text, then fails or misbehaves as told.
class Scripted : public TConversion {
public:
    Scripted(int lines, int finalResult) : lines(lines), finalResult(finalResult) {}
    int ConvertRead(QIODevice&, char* buffer, int bufferSize) override
    {
        ++calls;
        largestBufferSeen = std::max(largestBufferSeen, bufferSize);
        if (lines-- > 0) {
            std::memcpy(buffer, "line\r\n", 7);
            return 6;
        }
        return finalResult == Oversized ? bufferSize + 1 : finalResult;
    }
    int ConvertWrite(QIODevice& stream, const char* buffer, int bufferSize) override
    {
        if (writesLeft-- <= 0)
            return bufferSize / 2;
        return TConversion::ConvertWrite(stream, buffer, bufferSize);
    }
    static constexpr int Oversized = 1 << 30;
    int lines;
    int finalResult;
    int calls = 0;
    int largestBufferSeen = 0;
    int writesLeft = 1 << 30;
};

}  // namespace

class ConversionTest : public QObject {
    Q_OBJECT
private slots:
    void registryLooksUpNewestEntryByLowerCasedExtension();
    void extensionIsTakenFromTheFileNameOnly_data();
    void extensionIsTakenFromTheFileNameOnly();
    void plainConversionCopiesBytesUnchanged();
    void readingStopsAtZeroAndRejectsFailures_data();
    void readingStopsAtZeroAndRejectsFailures();
    void readingStopsOnceTheBoundIsPassedUnlessLifted();
    void writingFailsWhenAPieceIsNotWrittenWhole();

    void plainTextDecodes_data();
    void plainTextDecodes();
    void unchangedTextEncodesToTheSameBytes_data();
    void unchangedTextEncodesToTheSameBytes();
    void everyWindows1252ByteSurvivesARoundTrip();
    void textWindows1252CannotHoldIsWrittenAsUtf8();
    void breaksOfEitherFormAreWrittenAsTheLineEnd_data();
    void breaksOfEitherFormAreWrittenAsTheLineEnd();
};

void ConversionTest::registryLooksUpNewestEntryByLowerCasedExtension()
{
    // The registry is process-wide and never shrinks: this test owns the
    // extensions "reg1", "reg2" and "reg3".
    QCOMPARE(tagOf("/data/notes.reg1"), 0);

    AddConversion("reg1", tagged(1));
    AddConversion("reg2", tagged(2));
    QCOMPARE(tagOf("/data/notes.reg1"), 1);
    QCOMPARE(tagOf("/data/NOTES.REG1"), 1);
    QCOMPARE(tagOf("/data/notes.Reg2"), 2);

    // Stored in lower case, so an upper-case entry still matches, and it
    // hides the older entry for good.
    AddConversion("REG1", tagged(11));
    QCOMPARE(tagOf("/data/notes.reg1"), 11);
    AddConversion(".reg1", tagged(12));
    QCOMPARE(tagOf("/data/notes.reg1"), 12);
    QCOMPARE(tagOf("/data/notes.reg2"), 2);

    QCOMPARE(tagOf("/data/notes.reg3"), 0);
    QCOMPARE(tagOf("/data/notes.reg1.txt"), 0);
    QCOMPARE(tagOf("/data/notes"), 0);
}

void ConversionTest::extensionIsTakenFromTheFileNameOnly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    // clang-format off
    QTest::newRow("plain") << "/a/b/tool.exe" << "exe";
    QTest::newRow("upper case") << "/a/b/TOOL.EXE" << "exe";
    QTest::newRow("two dots") << "/a/archive.tar.gz" << "gz";
    QTest::newRow("dotted folder") << "/a.d/readme" << "";
    QTest::newRow("trailing dot") << "/a/name." << "";
    QTest::newRow("bare name") << "notes.TXT" << "txt";
    // clang-format on
}

void ConversionTest::extensionIsTakenFromTheFileNameOnly()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QCOMPARE(conversionExtension(path), extension);
}

void ConversionTest::plainConversionCopiesBytesUnchanged()
{
    QByteArray data;
    for (int i = 0; i < 200000; ++i)
        data.append(char(i * 7));
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    TConversion plain;
    const ConvertedStream read = readThroughConversion(in, plain, 1 << 30);
    QCOMPARE(read.text, data);
    QVERIFY(!read.exceeded);

    // With the smallest buffer the loader may offer, pieces are smaller but
    // the bytes are the same and each piece is zero-terminated.
    in.seek(0);
    QByteArray pieces;
    char buffer[TConversion::MinimumBufferSize];
    for (int n; (n = plain.ConvertRead(in, buffer, sizeof buffer)) > 0;) {
        QVERIFY(n < int(sizeof buffer));
        QCOMPARE(buffer[n], '\0');
        pieces.append(buffer, n);
    }
    QCOMPARE(pieces, data);

    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    writeThroughConversion(out, plain, data);
    QCOMPARE(written, data);
}

void ConversionTest::readingStopsAtZeroAndRejectsFailures_data()
{
    QTest::addColumn<int>("finalResult");
    QTest::addColumn<bool>("fails");
    // clang-format off
    QTest::newRow("end") << 0 << false;
    QTest::newRow("read failure") << -1 << true;
    QTest::newRow("more than the buffer") << int(Scripted::Oversized) << true;
    // clang-format on
}

void ConversionTest::readingStopsAtZeroAndRejectsFailures()
{
    QFETCH(int, finalResult);
    QFETCH(bool, fails);
    QBuffer in;
    in.open(QIODevice::ReadOnly);
    Scripted conversion(3, finalResult);
    try {
        const ConvertedStream read = readThroughConversion(in, conversion, 1 << 20);
        QVERIFY(!fails);
        QCOMPARE(read.text, QByteArray("line\r\nline\r\nline\r\n"));
        QCOMPARE(conversion.calls, 4);
        QVERIFY(conversion.largestBufferSeen >= TConversion::MinimumBufferSize);
    } catch (const TessalyError& e) {
        QVERIFY(fails);
        QCOMPARE(e.message(), QStringLiteral("Failed to Load Stream"));
    }
}

void ConversionTest::readingStopsOnceTheBoundIsPassedUnlessLifted()
{
    QBuffer in;
    in.open(QIODevice::ReadOnly);
    Scripted bounded(1000, 0);
    const ConvertedStream stopped = readThroughConversion(in, bounded, 20);
    QVERIFY(stopped.exceeded);
    QCOMPARE(stopped.text.size(), 24);
    QCOMPARE(bounded.calls, 4);

    Scripted lifted(1000, 0);
    QByteArray askedWith;
    const ConvertedStream all = readThroughConversion(in, lifted, 20, [&](QByteArrayView text) {
        askedWith = text.toByteArray();
        return true;
    });
    QVERIFY(!all.exceeded);
    QCOMPARE(all.text.size(), 6000);
    QCOMPARE(askedWith.size(), 24);
}

void ConversionTest::writingFailsWhenAPieceIsNotWrittenWhole()
{
    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    Scripted conversion(0, 0);
    conversion.writesLeft = 1;
    const QByteArray data(200000, 'x');
    try {
        writeThroughConversion(out, conversion, data);
        QFAIL("a short write went unnoticed");
    } catch (const TessalyError& e) {
        QCOMPARE(e.message(), QStringLiteral("Failed to Save Stream"));
    }
}

void ConversionTest::plainTextDecodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<int>("lineEnd");
    const int utf8 = int(TextEncoding::Utf8), cp1252 = int(TextEncoding::Windows1252);
    const int lf = int(LineEnd::Lf), crlf = int(LineEnd::CrLf);

    // clang-format off
    QTest::newRow("empty") << QByteArray() << QString() << utf8 << false << lf;
    QTest::newRow("ascii without break") << QByteArray("abc") << "abc" << utf8 << false << lf;
    QTest::newRow("utf-8 lf") << QByteArray("caf\xC3\xA9\nna\xC3\xAFve\n") << QString::fromUtf8("café\nnaïve\n") << utf8 << false << lf;
    QTest::newRow("utf-8 crlf") << QByteArray("a\r\n\xE2\x82\xAC") << QString::fromUtf8("a\r\n€") << utf8 << false << crlf;
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBFhi\r\n") << "hi\r\n" << utf8 << true << crlf;
    QTest::newRow("second bom is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QString(QChar(0xFEFF)) + "x" << utf8 << true << lf;
    QTest::newRow("astral") << QByteArray("\xF0\x9F\x98\x80") << QString::fromUtf8("😀") << utf8 << false << lf;
    QTest::newRow("1252 lf") << QByteArray("caf\xE9\n\x80 5\n") << QString::fromUtf8("café\n€ 5\n") << cp1252 << false << lf;
    QTest::newRow("1252 crlf") << QByteArray("\x93quoted\x94\r\nx") << QString::fromUtf8("“quoted”\r\nx") << cp1252 << false << crlf;
    QTest::newRow("bom then invalid") << QByteArray("\xEF\xBB\xBF\xFF") << QString::fromUtf8("ï»¿ÿ") << cp1252 << false << lf;
    QTest::newRow("overlong utf-8") << QByteArray("\xC0\xAF") << QString::fromUtf8("À¯") << cp1252 << false << lf;
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QString::fromUtf8("í\u00A0€") << cp1252 << false << lf;
    QTest::newRow("cut sequence") << QByteArray("ab\xC3") << QString::fromUtf8("abÃ") << cp1252 << false << lf;
    QTest::newRow("lone cr first") << QByteArray("a\rb\r\n") << "a\rb\r\n" << utf8 << false << lf;
    // clang-format on
}

void ConversionTest::plainTextDecodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(bool, bom);
    QFETCH(int, lineEnd);
    const DecodedText decoded = decodePlainText(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(int(decoded.format.encoding), encoding);
    QCOMPARE(decoded.format.byteOrderMark, bom);
    QCOMPARE(int(decoded.format.lineEnd), lineEnd);
}

void ConversionTest::unchangedTextEncodesToTheSameBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // clang-format off
    QTest::newRow("utf-8 lf") << QByteArray("caf\xC3\xA9\nline two\n\nend");
    QTest::newRow("utf-8 crlf") << QByteArray("caf\xC3\xA9\r\nline two\r\n\r\n");
    QTest::newRow("utf-8 bom lf") << QByteArray("\xEF\xBB\xBF\xE2\x82\xAC\nx\n");
    QTest::newRow("utf-8 bom crlf") << QByteArray("\xEF\xBB\xBFx\r\ny");
    QTest::newRow("1252 lf") << QByteArray("caf\xE9\n\x80\x81\x8D\x9F\xFF\n");
    QTest::newRow("1252 crlf") << QByteArray("\x93q\x94\r\n\xA0\xE9\r\n");
    QTest::newRow("empty") << QByteArray();
    // clang-format on
}

void ConversionTest::unchangedTextEncodesToTheSameBytes()
{
    QFETCH(QByteArray, bytes);
    const DecodedText decoded = decodePlainText(bytes);
    // The control hands its text back with CR LF breaks whatever the file had.
    QString editorText = decoded.text;
    editorText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    editorText.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const EncodedText encoded = encodePlainText(editorText, decoded.format);
    QCOMPARE(encoded.bytes, bytes);
    QVERIFY(encoded.format == decoded.format);
}

void ConversionTest::everyWindows1252ByteSurvivesARoundTrip()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = decodeWindows1252(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    QCOMPARE(text.at(0x9F), QChar(0x0178));
    QCOMPARE(text.at(0x81), QChar(0x0081));
    QCOMPARE(text.at(0xE9), QChar(0x00E9));
    QCOMPARE(encodeWindows1252(text).value_or("(none)"), all);
}

void ConversionTest::textWindows1252CannotHoldIsWrittenAsUtf8()
{
    const TextFileFormat cp1252{TextEncoding::Windows1252, false, LineEnd::CrLf};
    QCOMPARE(encodeWindows1252(QString::fromUtf8("Ω")).has_value(), false);
    QCOMPARE(encodeWindows1252(QString(QChar(0x80))).has_value(), false);

    const EncodedText kept = encodePlainText(QString::fromUtf8("é€\r\n"), cp1252);
    QCOMPARE(kept.bytes, QByteArray("\xE9\x80\r\n"));
    QVERIFY(kept.format == cp1252);

    const EncodedText widened = encodePlainText(QString::fromUtf8("é Ω\r\n"), cp1252);
    QCOMPARE(widened.bytes, QByteArray("\xC3\xA9 \xCE\xA9\r\n"));
    QCOMPARE(widened.format.encoding, TextEncoding::Utf8);
    QCOMPARE(widened.format.lineEnd, LineEnd::CrLf);
}

void ConversionTest::breaksOfEitherFormAreWrittenAsTheLineEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<int>("lineEnd");
    QTest::addColumn<QByteArray>("bytes");
    const int utf8 = int(TextEncoding::Utf8), cp1252 = int(TextEncoding::Windows1252);
    const int lf = int(LineEnd::Lf), crlf = int(LineEnd::CrLf);
    const QString raw = QString::fromUtf8("é") + QChar(0x2029) + "b" + QChar(0x2028) + "c\r\nd";

    // clang-format off
    QTest::newRow("raw separators, utf-8 lf") << raw << utf8 << false << lf << QByteArray("\xC3\xA9\nb\nc\nd");
    QTest::newRow("raw separators, utf-8 crlf") << raw << utf8 << false << crlf << QByteArray("\xC3\xA9\r\nb\r\nc\r\nd");
    QTest::newRow("raw separators, 1252 lf") << raw << cp1252 << false << lf << QByteArray("\xE9\nb\nc\nd");
    QTest::newRow("raw separators, bom crlf") << raw << utf8 << true << crlf << QByteArray("\xEF\xBB\xBF\xC3\xA9\r\nb\r\nc\r\nd");
    QTest::newRow("lone cr and lf kept") << "a\rb\nc" << utf8 << false << crlf << QByteArray("a\rb\nc");
    QTest::newRow("every utf-8 length") << QString::fromUtf8("$¢€😀") << utf8 << false << lf << QByteArray("$\xC2\xA2\xE2\x82\xAC\xF0\x9F\x98\x80");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x" << utf8 << false << lf << QByteArray("\xEF\xBF\xBDx");
    // clang-format on
}

void ConversionTest::breaksOfEitherFormAreWrittenAsTheLineEnd()
{
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(bool, bom);
    QFETCH(int, lineEnd);
    QFETCH(QByteArray, bytes);
    const TextFileFormat format{TextEncoding(encoding), bom, LineEnd(lineEnd)};
    const EncodedText encoded = encodePlainText(text, format);
    QCOMPARE(encoded.bytes, bytes);
    QVERIFY(encoded.format == format);
}

QTEST_GUILESS_MAIN(ConversionTest)
#include "ConversionTest.moc"
