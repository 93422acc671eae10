// The shared text rules, each over a table of cases.
#include "platform/document/text/Text.h"

#include <QTest>

class TextTest : public QObject {
    Q_OBJECT

private slots:
    void caseFold_data();
    void caseFold();
    void caseFoldTouchesOnlyAsciiLetters();
    void hexDigit_data();
    void hexDigit();
    void windows1252_data();
    void windows1252();
    void windows1252EveryByteRoundTrips();
    void windows1252Strings();
    void editorLength_data();
    void editorLength();
    void extension_data();
    void extension();
};

void TextTest::caseFold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    // clang-format off
    QTest::newRow("letters") << "Hello World" << "hello world" << "HELLO WORLD";
    QTest::newRow("edges of the ranges") << "AZaz@[`{" << "azaz@[`{" << "AZAZ@[`{";
    QTest::newRow("accented letters stay") << QString::fromUtf8("Ärger é É") << QString::fromUtf8("Ärger é É") << QString::fromUtf8("ÄRGER é É");
    QTest::newRow("Turkish and Greek letters stay") << QString::fromUtf8("İı Ωω") << QString::fromUtf8("İı Ωω") << QString::fromUtf8("İı Ωω");
    // clang-format on
}

void TextTest::caseFold()
{
    QFETCH(QString, text);
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QString gotLower = text;
    QString gotUpper = text;
    for (QChar& c : gotLower)
        c = QChar(Text::lowerAscii(c.unicode()));
    for (QChar& c : gotUpper)
        c = QChar(Text::upperAscii(c.unicode()));
    QCOMPARE(gotLower, lower);
    QCOMPARE(gotUpper, upper);
}

void TextTest::caseFoldTouchesOnlyAsciiLetters()
{
    for (int c = 0; c < 0x10000; ++c) {
        const auto u = char16_t(c);
        const bool upperLetter = c >= 'A' && c <= 'Z';
        const bool lowerLetter = c >= 'a' && c <= 'z';
        QCOMPARE(int(Text::lowerAscii(u)), upperLetter ? c + 32 : c);
        QCOMPARE(int(Text::upperAscii(u)), lowerLetter ? c - 32 : c);
    }
    // The byte form, as the calculator's scanner uses it, leaves bytes above 0x7F alone.
    QCOMPARE(Text::upperAscii('q'), 'Q');
    QCOMPARE(Text::upperAscii(char(0xE9)), char(0xE9));
    QCOMPARE(Text::lowerAscii(char(0xC9)), char(0xC9));
}

void TextTest::hexDigit_data()
{
    QTest::addColumn<int>("character");
    QTest::addColumn<int>("value");
    // clang-format off
    QTest::newRow("0") << int('0') << 0;
    QTest::newRow("9") << int('9') << 9;
    QTest::newRow("a") << int('a') << 10;
    QTest::newRow("f") << int('f') << 15;
    QTest::newRow("A") << int('A') << 10;
    QTest::newRow("F") << int('F') << 15;
    QTest::newRow("g") << int('g') << -1;
    QTest::newRow("G") << int('G') << -1;
    QTest::newRow("before 0") << int('/') << -1;
    QTest::newRow("after 9") << int(':') << -1;
    QTest::newRow("before A") << int('@') << -1;
    QTest::newRow("before a") << int('`') << -1;
    QTest::newRow("fullwidth A") << 0xFF21 << -1;
    QTest::newRow("Arabic-Indic 3") << 0x0663 << -1;
    QTest::newRow("a plus 0x100") << 0x161 << -1;
    // clang-format on
}

void TextTest::hexDigit()
{
    QFETCH(int, character);
    QFETCH(int, value);
    QCOMPARE(Text::hexDigitValue(char32_t(character)), value);
    if (character < 0x80)
        QCOMPARE(Text::hexDigitValue(char(character)), value);
}

void TextTest::windows1252_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("character");
    // clang-format off
    QTest::newRow("ASCII") << 0x41 << 0x41;
    QTest::newRow("euro") << 0x80 << 0x20AC;
    QTest::newRow("undefined 0x81") << 0x81 << 0x81;
    QTest::newRow("low quote") << 0x82 << 0x201A;
    QTest::newRow("undefined 0x8D") << 0x8D << 0x8D;
    QTest::newRow("Z caron") << 0x8E << 0x017D;
    QTest::newRow("undefined 0x8F") << 0x8F << 0x8F;
    QTest::newRow("undefined 0x90") << 0x90 << 0x90;
    QTest::newRow("left quote") << 0x91 << 0x2018;
    QTest::newRow("trade mark") << 0x99 << 0x2122;
    QTest::newRow("undefined 0x9D") << 0x9D << 0x9D;
    QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
    QTest::newRow("no-break space") << 0xA0 << 0xA0;
    QTest::newRow("e acute") << 0xE9 << 0xE9;
    QTest::newRow("y diaeresis") << 0xFF << 0xFF;
    // clang-format on
}

void TextTest::windows1252()
{
    QFETCH(int, byte);
    QFETCH(int, character);
    QCOMPARE(int(Text::fromWindows1252(static_cast<unsigned char>(byte))), character);
    QCOMPARE(Text::toWindows1252(char16_t(character)), std::optional<unsigned char>(byte));
}

void TextTest::windows1252EveryByteRoundTrips()
{
    int mapped = 0;
    for (int c = 0; c < 0x10000; ++c) {
        const std::optional<unsigned char> b = Text::toWindows1252(char16_t(c));
        if (!b)
            continue;
        ++mapped;
        QCOMPARE(int(Text::fromWindows1252(*b)), c);
    }
    // One character per byte, no more: C1 controls other than the five undefined bytes have none.
    QCOMPARE(mapped, 256);
    QVERIFY(!Text::toWindows1252(0x80));
    QVERIFY(!Text::toWindows1252(0x9E));
    QVERIFY(!Text::toWindows1252(0x0100));
}

void TextTest::windows1252Strings()
{
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = Text::decodedWindows1252<QString>(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    QCOMPARE(Text::encodedWindows1252<QByteArray>(text).value_or("(none)"), all);
    QVERIFY(!Text::encodedWindows1252<QByteArray>(QString::fromUtf8("caf\xc3\xa9 \xce\xa9")));
    QCOMPARE(Text::encodedWindows1252<QByteArray>(QString()).value_or("(none)"), QByteArray());
}

void TextTest::editorLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("length");
    // clang-format off
    QTest::newRow("empty") << QString() << qint64(0);
    QTest::newRow("no break") << "abc" << qint64(3);
    QTest::newRow("CR LF") << "a\r\nb" << qint64(4);
    QTest::newRow("lone LF") << "a\nb" << qint64(4);
    QTest::newRow("LF at the end") << "a\nb\n" << qint64(6);
    QTest::newRow("lone CR") << "a\rb" << qint64(4);
    QTest::newRow("lone CRs") << "a\rb\r" << qint64(6);
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << qint64(6);
    QTest::newRow("CR at the end") << "a\r" << qint64(3);
    QTest::newRow("LF at the start") << "\na" << qint64(3);
    QTest::newRow("CR CR LF") << "\r\r\n" << qint64(4);
    QTest::newRow("paragraph separator") << QString::fromUtf16(u"a\u2029b") << qint64(4);
    QTest::newRow("line separator") << QString::fromUtf16(u"a\u2028b") << qint64(4);
    QTest::newRow("both separators") << QString::fromUtf16(u"a\u2028b\u2029") << qint64(6);
    QTest::newRow("surrogate pair counts two units") << QString::fromUtf8("\xf0\x9f\x98\x80") << qint64(2);
    // clang-format on
}

void TextTest::editorLength()
{
    QFETCH(QString, text);
    QFETCH(qint64, length);
    QCOMPARE(qint64(Text::editorLength(Text::utf16(text))), length);
}

void TextTest::extension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    // clang-format off
    QTest::newRow("plain") << "notes.txt" << ".txt";
    QTest::newRow("case kept") << "/home/a/NOTES.Rtf" << ".Rtf";
    QTest::newRow("last dot") << "archive.tar.gz" << ".gz";
    QTest::newRow("none") << "/home/a/README" << "";
    QTest::newRow("dot in a folder only") << "/home/a.b/README" << "";
    QTest::newRow("trailing dot") << "name." << ".";
    QTest::newRow("hidden file") << "/home/a/.profile" << ".profile";
    QTest::newRow("empty") << "" << "";
    // clang-format on
}

void TextTest::extension()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QCOMPARE(Text::extensionOf(path), extension);
    const std::size_t dot = Text::extensionDot(Text::utf16(path));
    QCOMPARE(dot == std::u16string_view::npos, extension.isEmpty());
}

QTEST_APPLESS_MAIN(TextTest)
#include "TextTest.moc"
