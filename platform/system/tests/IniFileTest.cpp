#include "platform/system/IniFile.h"

#include "platform/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <sys/stat.h>

class IniFileTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void integerValues_data();
    void integerValues();
    void flagValues_data();
    void flagValues();
    void textValues_data();
    void textValues();
    void longTextIsCut();

    void writes_data();
    void writes();
    void erasingSections_data();
    void erasingSections();
    void firstWriteCreatesTheFile();
    void shutdownWritesKeepForeignLines_data();
    void shutdownWritesKeepForeignLines();
    void everyUseOpensTheFileAnew();
    void oneReadAndOneSavePerOperation();

    void encodings_data();
    void encodings();
    void linesDecodeOnTheirOwn_data();
    void linesDecodeOnTheirOwn();
    void badInput_data();
    void badInput();
    void fileNearTheBound();
    void unusableFilesAreLeftAlone_data();
    void unusableFilesAreLeftAlone();

    void refusedWrites_data();
    void refusedWrites();

    void settingsPlaceIsProgramFolderWhenWritable();
    void settingsPlaceFallsBackToConfigFolder();
    void settingsPlaceFollowsTheProgramAndTheTestSeam();

private:
    QString path(const QString& name = QStringLiteral("tessaly.ini")) const { return m_dir->filePath(name); }
    static void put(const QString& file, const QByteArray& bytes);
    static QByteArray contents(const QString& file);

    std::unique_ptr<QTemporaryDir> m_dir;
};

using Op = std::function<void(IniFile&)>;

// Bytes of a literal that may hold NULs.
template <qsizetype N>
QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}
Q_DECLARE_METATYPE(Op)

void IniFileTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void IniFileTest::cleanup()
{
    m_dir.reset();
}

void IniFileTest::put(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(bytes), bytes.size());
}

QByteArray IniFileTest::contents(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

void IniFileTest::integerValues_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<int>("expected");

    // clang-format off
    QTest::newRow("decimal") << QByteArray("Width=808") << 1 << 808;
    QTest::newRow("0x prefix") << QByteArray("Width=0x280") << 1 << 640;
    QTest::newRow("0X prefix, lower-case digits") << QByteArray("Width=0X1f") << 1 << 31;
    QTest::newRow("dollar") << QByteArray("Width=$280") << 1 << 640;
    QTest::newRow("dollar, lower-case digits") << QByteArray("Width=$ff") << 1 << 255;
    QTest::newRow("0x alone is no number") << QByteArray("Width=0x") << 1 << 1;
    QTest::newRow("three characters are enough for 0x") << QByteArray("Width=0x7") << 1 << 7;
    QTest::newRow("dollar alone") << QByteArray("Width=$") << 5 << 5;
    QTest::newRow("word") << QByteArray("Width=abc") << 1 << 1;
    QTest::newRow("word, other default") << QByteArray("Width=abc") << -3 << -3;
    QTest::newRow("sign before 0x") << QByteArray("Width=-0x10") << 1 << 1;
    QTest::newRow("sign before dollar") << QByteArray("Width=-$10") << 1 << 1;
    QTest::newRow("FFFFFFFF is -1") << QByteArray("Width=$FFFFFFFF") << 1 << -1;
    QTest::newRow("0xFFFFFFFE is -2") << QByteArray("Width=0xFFFFFFFE") << 1 << -2;
    QTest::newRow("80000000 is the lowest") << QByteArray("Width=$80000000") << 1 << int(0x80000000u);
    QTest::newRow("nine hex digits overflow") << QByteArray("Width=$100000000") << 7 << 7;
    QTest::newRow("leading zeros are no overflow") << QByteArray("Width=$0000000010") << 1 << 16;
    QTest::newRow("bad hex digit") << QByteArray("Width=$12G") << 1 << 1;
    QTest::newRow("highest decimal") << QByteArray("Width=2147483647") << 1 << 2147483647;
    QTest::newRow("decimal overflow") << QByteArray("Width=2147483648") << 9 << 9;
    QTest::newRow("lowest decimal") << QByteArray("Width=-2147483648") << 1 << int(0x80000000u);
    QTest::newRow("negative overflow") << QByteArray("Width=-2147483649") << 9 << 9;
    QTest::newRow("far overflow") << QByteArray("Width=99999999999999999999999") << 9 << 9;
    QTest::newRow("plus sign") << QByteArray("Width=+5") << 1 << 5;
    QTest::newRow("minus sign") << QByteArray("Width=-4") << 1 << -4;
    QTest::newRow("sign alone") << QByteArray("Width=+") << 1 << 1;
    QTest::newRow("double sign") << QByteArray("Width=--4") << 1 << 1;
    QTest::newRow("empty") << QByteArray("Width=") << 6 << 6;
    QTest::newRow("blanks around = and name") << QByteArray("  Width \t=  808  ") << 1 << 808;
    QTest::newRow("leading blanks inside quotes") << QByteArray("Width=\"   42\"") << 1 << 42;
    QTest::newRow("blank before 0x is no hex") << QByteArray("Width=\" 0x10\"") << 1 << 1;
    QTest::newRow("trailing blank inside quotes") << QByteArray("Width=\"42 \"") << 1 << 1;
    QTest::newRow("quoted hex") << QByteArray("Width=\"0x10\"") << 1 << 16;
    QTest::newRow("digits then letters") << QByteArray("Width=12px") << 1 << 1;
    QTest::newRow("inner blank") << QByteArray("Width=1 2") << 1 << 1;
    QTest::newRow("fraction") << QByteArray("Width=1.5") << 1 << 1;
    QTest::newRow("non-ASCII digit") << QByteArray("Width=\xD9\xA3") << 1 << 1;
    QTest::newRow("key in another case") << QByteArray("WIDTH=12") << 1 << 12;
    QTest::newRow("other key") << QByteArray("Height=12") << 4 << 4;
    // clang-format on
}

void IniFileTest::integerValues()
{
    QFETCH(QByteArray, line);
    QFETCH(int, fallback);
    QFETCH(int, expected);

    put(path(), "[FormSize]\n" + line + "\n");
    QCOMPARE(IniFile(path()).readInteger(QStringLiteral("FormSize"), QStringLiteral("Width"), fallback), expected);
}

void IniFileTest::flagValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<bool>("expected");

    // clang-format off
    QTest::newRow("1") << QByteArray("[Appearance]\nHints=1\n") << false << true;
    QTest::newRow("0") << QByteArray("[Appearance]\nHints=0\n") << true << false;
    QTest::newRow("2 is true") << QByteArray("[Appearance]\nHints=2\n") << false << true;
    QTest::newRow("-1 is true") << QByteArray("[Appearance]\nHints=-1\n") << false << true;
    QTest::newRow("0x0 is false") << QByteArray("[Appearance]\nHints=0x0\n") << true << false;
    QTest::newRow("word reads as default true") << QByteArray("[Appearance]\nHints=yes\n") << true << true;
    QTest::newRow("word reads as default false") << QByteArray("[Appearance]\nHints=yes\n") << false << false;
    QTest::newRow("empty value") << QByteArray("[Appearance]\nHints=\n") << true << true;
    QTest::newRow("missing key") << QByteArray("[Appearance]\nToolbar=0\n") << true << true;
    QTest::newRow("missing section") << QByteArray("[FormState]\nHints=0\n") << true << true;
    QTest::newRow("missing file") << QByteArray() << true << true;
    // clang-format on
}

void IniFileTest::flagValues()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, fallback);
    QFETCH(bool, expected);

    if (!file.isEmpty())
        put(path(), file);
    QCOMPARE(IniFile(path()).readBool(QStringLiteral("Appearance"), QStringLiteral("Hints"), fallback), expected);
}

void IniFileTest::textValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    const QString fallback = QStringLiteral("<default>");
    // clang-format off
    QTest::newRow("plain") << QByteArray("[Viewer]\nText=.TXT.PAS\n") << ".TXT.PAS";
    QTest::newRow("bars and equals signs kept") << QByteArray("[Viewer]\nText=a|*.A;*.B|x=y\n") << "a|*.A;*.B|x=y";
    QTest::newRow("blanks trimmed") << QByteArray("[Viewer]\n\t Text  =  two words \t\n") << "two words";
    QTest::newRow("CR LF line end") << QByteArray("[Viewer]\r\nText=.TXT\r\n") << ".TXT";
    QTest::newRow("no final line end") << QByteArray("[Viewer]\nText=.TXT") << ".TXT";
    QTest::newRow("one pair of quotes removed") << QByteArray("[Viewer]\nText=\"  padded \"\n") << "  padded ";
    QTest::newRow("only the outer pair") << QByteArray("[Viewer]\nText=\"\"x\"\"\n") << "\"x\"";
    QTest::newRow("lone quote kept") << QByteArray("[Viewer]\nText=\"x\n") << "\"x";
    QTest::newRow("a single quote character") << QByteArray("[Viewer]\nText=\"\n") << "\"";
    QTest::newRow("empty value is not the default") << QByteArray("[Viewer]\nText=\n") << "";
    QTest::newRow("names ignore case") << QByteArray("[vIEWER]\ntEXT=x\n") << "x";
    QTest::newRow("blanks inside the brackets") << QByteArray("[ Viewer ] trailing words\nText=x\n") << "x";
    QTest::newRow("first of duplicated keys") << QByteArray("[Viewer]\nText=1\ntext=2\n") << "1";
    QTest::newRow("first of duplicated sections") << QByteArray("[Viewer]\nText=1\n[viewer]\nText=2\n") << "1";
    QTest::newRow("only the first section counts") << QByteArray("[Viewer]\nFilter=x\n[Viewer]\nText=2\n") << fallback;
    QTest::newRow("key before any section") << QByteArray("Text=0\n[Viewer]\n") << fallback;
    QTest::newRow("key of another section") << QByteArray("[Other]\nText=0\n[Viewer]\nFilter=1\n") << fallback;
    QTest::newRow("comment is no key") << QByteArray("[Viewer]\n;Text=c\n") << fallback;
    QTest::newRow("line without equals sign") << QByteArray("[Viewer]\nText\n") << fallback;
    QTest::newRow("name is not a prefix match") << QByteArray("[Viewer]\nTexts=1\nTex=2\n") << fallback;
    QTest::newRow("section is not a prefix match") << QByteArray("[Viewers]\nText=1\n") << fallback;
    QTest::newRow("unclosed header is no section") << QByteArray("[Viewer]\n[Other\nText=1\n") << "1";
    QTest::newRow("missing file") << QByteArray() << fallback;
    // clang-format on
}

void IniFileTest::textValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);

    if (!file.isEmpty())
        put(path(), file);
    QCOMPARE(IniFile(path()).readString(QStringLiteral("Viewer"), QStringLiteral("Text"), QStringLiteral("<default>")),
             expected);
}

void IniFileTest::longTextIsCut()
{
    const QByteArray exact(IniFile::MaxTextLength, 'a');
    put(path(), "[Viewer]\nExact=" + exact + "\nLong=" + exact + "bcd\n");
    IniFile ini(path());
    QCOMPARE(ini.readString(QStringLiteral("Viewer"), QStringLiteral("Exact"), QString()), QString::fromLatin1(exact));
    QCOMPARE(ini.readString(QStringLiteral("Viewer"), QStringLiteral("Long"), QString()), QString::fromLatin1(exact));

    // A pair of surrogates straddling the limit goes as a whole.
    const QByteArray emoji("\xF0\x9F\x98\x80");
    put(path(), "[Viewer]\nLong=" + QByteArray(IniFile::MaxTextLength - 1, 'a') + emoji + "\n");
    QCOMPARE(ini.readString(QStringLiteral("Viewer"), QStringLiteral("Long"), QString()),
             QString(IniFile::MaxTextLength - 1, u'a'));
}

void IniFileTest::writes_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // clang-format off
    QTest::newRow("value replaced in place") << QByteArray("[A]\nx=1\ny=2\n") << "A" << "x" << "5" << QByteArray("[A]\nx=5\ny=2\n");
    QTest::newRow("names ignore case, the file keeps its spelling") << QByteArray("[a]\nWIDTH=1\n") << "A" << "Width" << "5" << QByteArray("[a]\nWIDTH=5\n");
    QTest::newRow("blanks before the value kept, after it dropped") << QByteArray("[A]\n  x = 1  \n") << "A" << "x" << "5" << QByteArray("[A]\n  x = 5\n");
    QTest::newRow("empty value with trailing blanks") << QByteArray("[A]\nx=   \n") << "A" << "x" << "5" << QByteArray("[A]\nx=5\n");
    QTest::newRow("new key after the last key, before blank lines") << QByteArray("[A]\nx=1\n\n\n[B]\ny=2\n") << "A" << "z" << "3" << QByteArray("[A]\nx=1\nz=3\n\n\n[B]\ny=2\n");
    QTest::newRow("new key in an empty section") << QByteArray("[A]\n[B]\n") << "A" << "z" << "3" << QByteArray("[A]\nz=3\n[B]\n");
    QTest::newRow("new key before the foreign lines that end the section") << QByteArray("[A]\n; first\nx=1\n; note\njunk\n\n[B]\n") << "A" << "z" << "3" << QByteArray("[A]\n; first\nx=1\nz=3\n; note\njunk\n\n[B]\n");
    QTest::newRow("new key right after the header of a section without keys") << QByteArray("[A]\n; none yet\n[B]\n") << "A" << "z" << "3" << QByteArray("[A]\nz=3\n; none yet\n[B]\n");
    QTest::newRow("new key at the end of a file without final line end") << QByteArray("[A]\nx=1") << "A" << "y" << "2" << QByteArray("[A]\nx=1\ny=2\n");
    QTest::newRow("in place on a last line without line end") << QByteArray("[A]\nx=1") << "A" << "x" << "7" << QByteArray("[A]\nx=7");
    QTest::newRow("new section at the end") << QByteArray("[A]\nx=1\n\n") << "B" << "y" << "2" << QByteArray("[A]\nx=1\n\n[B]\ny=2\n");
    QTest::newRow("new section after a missing final line end") << QByteArray("; only a comment") << "B" << "y" << "2" << QByteArray("; only a comment\n[B]\ny=2\n");
    QTest::newRow("CR LF kept in place") << QByteArray("[A]\r\nx=1\r\n") << "A" << "x" << "2" << QByteArray("[A]\r\nx=2\r\n");
    QTest::newRow("CR LF for a new key") << QByteArray("[A]\r\nx=1\r\n") << "A" << "y" << "2" << QByteArray("[A]\r\nx=1\r\ny=2\r\n");
    QTest::newRow("CR LF for a new section") << QByteArray("[A]\r\nx=1") << "B" << "y" << "2" << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    QTest::newRow("first of duplicated keys is replaced") << QByteArray("[A]\nx=1\nX=2\n[a]\nx=3\n") << "A" << "x" << "9" << QByteArray("[A]\nx=9\nX=2\n[a]\nx=3\n");
    QTest::newRow("new key goes to the first of duplicated sections") << QByteArray("[A]\nx=1\n[B]\n[A]\ny=0\n") << "A" << "y" << "2" << QByteArray("[A]\nx=1\ny=2\n[B]\n[A]\ny=0\n");
    QTest::newRow("key before the first section is not the section's") << QByteArray("x=1\n[A]\n") << "A" << "x" << "2" << QByteArray("x=1\n[A]\nx=2\n");
    QTest::newRow("commented-out key is not replaced") << QByteArray("[A]\n;x=1\n") << "A" << "x" << "2" << QByteArray("[A]\nx=2\n;x=1\n");
    QTest::newRow("value with blank ends is quoted") << QByteArray() << "A" << "x" << " padded " << QByteArray("[A]\nx=\" padded \"\n");
    QTest::newRow("quoted value is quoted again") << QByteArray() << "A" << "x" << "\"q\"" << QByteArray("[A]\nx=\"\"q\"\"\n");
    QTest::newRow("line breaks become spaces") << QByteArray() << "A" << "x" << "a\r\nb\nc" << QByteArray("[A]\nx=a  b c\n");
    QTest::newRow("empty value") << QByteArray("[A]\nx=1\n") << "A" << "x" << "" << QByteArray("[A]\nx=\n");
    // U+FEFF is a character like any other inside a line; only the file's first bytes are a mark.
    QTest::newRow("key that starts with U+FEFF") << QByteArray("[A]\n") << "A" << QStringLiteral("\uFEFFk") << "0" << QByteArray("[A]\n\xEF\xBB\xBFk=0\n");
    QTest::newRow("value that starts with U+FEFF") << QByteArray("[A]\nx=1\n") << "A" << "x" << QStringLiteral("\uFEFFv") << QByteArray("[A]\nx=\xEF\xBB\xBFv\n");
    QTest::newRow("section that starts with U+FEFF") << QByteArray() << QStringLiteral("\uFEFFS") << "x" << "1" << QByteArray("[\xEF\xBB\xBFS]\nx=1\n");
    // clang-format on
}

void IniFileTest::writes()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    if (!before.isEmpty())
        put(path(), before);
    IniFile ini(path());
    ini.writeString(section, key, value);
    QCOMPARE(contents(path()), after);
    // What was written reads back as it was given, line breaks aside.
    QString expected = value;
    expected.replace(u'\r', u' ').replace(u'\n', u' ');
    QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
}

void IniFileTest::erasingSections_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // clang-format off
    QTest::newRow("middle section") << QByteArray("[A]\nx=1\n\n[KeyState]\nCaps_Lock=1\n; c\n\n[B]\ny=2\n") << QByteArray("[A]\nx=1\n\n[B]\ny=2\n");
    QTest::newRow("last section without final line end") << QByteArray("[A]\nx=1\n[keystate]\nNum_Lock=0") << QByteArray("[A]\nx=1\n");
    QTest::newRow("every duplicate") << QByteArray("[KeyState]\na=1\n[A]\n[KEYSTATE]\nb=1\n[KeyState]\n") << QByteArray("[A]\n");
    QTest::newRow("first section behind a byte order mark") << QByteArray("\xEF\xBB\xBF[KeyState]\na=1\n[A]\n") << QByteArray("\xEF\xBB\xBF[A]\n");
    QTest::newRow("CR LF file") << QByteArray("; top\r\n[KeyState]\r\na=1\r\n[A]\r\n") << QByteArray("; top\r\n[A]\r\n");
    QTest::newRow("absent section leaves the file alone") << QByteArray("[A]\nKeyState=1\n[KeyStates]\n") << QByteArray("[A]\nKeyState=1\n[KeyStates]\n");
    // clang-format on
}

void IniFileTest::erasingSections()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    put(path(), before);
    IniFile ini(path());
    ini.eraseSection(QStringLiteral("KeyState"));
    QCOMPARE(contents(path()), after);
}

void IniFileTest::firstWriteCreatesTheFile()
{
    IniFile ini(path());
    ini.eraseSection(QStringLiteral("KeyState"));
    QVERIFY2(!QFile::exists(path()), "erasing from a missing file creates nothing");
    QCOMPARE(ini.readInteger(QStringLiteral("FormSize"), QStringLiteral("Top"), 1), 1);

    ini.writeBool(QStringLiteral("KeyState"), QStringLiteral("Scroll_Lock"), false);
    ini.writeBool(QStringLiteral("KeyState"), QStringLiteral("Caps_Lock"), true);
    ini.writeInteger(QStringLiteral("FormSize"), QStringLiteral("Top"), -4);
    QCOMPARE(contents(path()), QByteArray("[KeyState]\nScroll_Lock=0\nCaps_Lock=1\n[FormSize]\nTop=-4\n"));
    QCOMPARE(ini.readInteger(QStringLiteral("FormSize"), QStringLiteral("Top"), 1), -4);
    QCOMPARE(ini.path(), path());
}

void IniFileTest::shutdownWritesKeepForeignLines_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    // clang-format off
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    // clang-format on
}

void IniFileTest::shutdownWritesKeepForeignLines()
{
    QFETCH(QByteArray, lineEnd);

    const QByteArray before = QByteArray(
                                  "; Settings of my editor, edited by hand\n"
                                  "\n"
                                  "[Plugins]\n"
                                  "  Spell = on  ; not a comment for the reader\n"
                                  "garbage without an equals sign\n"
                                  "\n"
                                  "[formstate]\n"
                                  "Maximized = 0\n"
                                  "Extra=kept\n"
                                  "\n"
                                  "; the size follows\n"
                                  "[FormSize]\n"
                                  "Top=10\n"
                                  "Width=0x280\n"
                                  "[Viewer]\n"
                                  "Text=.TXT\n")
                                  .replace("\n", lineEnd);
    put(path(), before);

    {
        IniFile ini(path());
        ini.writeBool(QStringLiteral("Appearance"), QStringLiteral("Toolbar"), true);
        ini.writeBool(QStringLiteral("Appearance"), QStringLiteral("StatusBar"), false);
        ini.writeBool(QStringLiteral("Appearance"), QStringLiteral("Hints"), true);
    }
    {
        IniFile ini(path());
        ini.writeBool(QStringLiteral("FormState"), QStringLiteral("Maximized"), true);
        ini.writeBool(QStringLiteral("FormState"), QStringLiteral("Minimized"), false);
        ini.writeBool(QStringLiteral("FormState"), QStringLiteral("Normal"), false);
        ini.writeInteger(QStringLiteral("FormSize"), QStringLiteral("Top"), -4);
        ini.writeInteger(QStringLiteral("FormSize"), QStringLiteral("Width"), 808);
        ini.writeInteger(QStringLiteral("FormSize"), QStringLiteral("Height"), 608);
    }

    const QByteArray expected = QByteArray(
                                    "; Settings of my editor, edited by hand\n"
                                    "\n"
                                    "[Plugins]\n"
                                    "  Spell = on  ; not a comment for the reader\n"
                                    "garbage without an equals sign\n"
                                    "\n"
                                    "[formstate]\n"
                                    "Maximized = 1\n"
                                    "Extra=kept\n"
                                    "Minimized=0\n"
                                    "Normal=0\n"
                                    "\n"
                                    "; the size follows\n"
                                    "[FormSize]\n"
                                    "Top=-4\n"
                                    "Width=808\n"
                                    "Height=608\n"
                                    "[Viewer]\n"
                                    "Text=.TXT\n"
                                    "[Appearance]\n"
                                    "Toolbar=1\n"
                                    "StatusBar=0\n"
                                    "Hints=1\n")
                                    .replace("\n", lineEnd);
    QCOMPARE(contents(path()), expected);
    QCOMPARE(IniFile(path()).readString(QStringLiteral("Plugins"), QStringLiteral("spell"), QString()),
             QStringLiteral("on  ; not a comment for the reader"));
}

void IniFileTest::everyUseOpensTheFileAnew()
{
    IniFile first(path());
    IniFile second(path());
    first.writeInteger(QStringLiteral("FormSize"), QStringLiteral("Top"), 1);
    second.writeInteger(QStringLiteral("Viewer"), QStringLiteral("Mine"), 2);
    first.writeInteger(QStringLiteral("FormSize"), QStringLiteral("Width"), 3);
    QCOMPARE(contents(path()), QByteArray("[FormSize]\nTop=1\nWidth=3\n[Viewer]\nMine=2\n"));

    put(path(), "[FormSize]\nTop=42\n");
    QCOMPARE(first.readInteger(QStringLiteral("FormSize"), QStringLiteral("Top"), 0), 42);
}

void IniFileTest::oneReadAndOneSavePerOperation()
{
    put(path(), "[FormSize]\nTop=1\nWidth=2\n");
    // The keys of one operation come from one read, whatever happens to the file after it.
    const IniFile::Values values = IniFile(path()).read();
    put(path(), "[FormSize]\nTop=10\nWidth=20\n");
    QCOMPARE(values.readInteger(QStringLiteral("FormSize"), QStringLiteral("Top"), 0), 1);
    QCOMPARE(values.readInteger(QStringLiteral("FormSize"), QStringLiteral("Width"), 0), 2);
    QCOMPARE(values.readString(QStringLiteral("FormSize"), QStringLiteral("Height"), QStringLiteral("d")),
             QStringLiteral("d"));

    // Its writes go into one save, edit after edit, and leave the file as single writes
    // would have; the save replaces the file as a whole.
    const QString watched = path(QStringLiteral("watched"));
    put(watched, "[FormSize]\nTop=10\nWidth=20\n");
    const auto inode = [](const QString& file) {
        struct stat info {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const ino_t first = inode(watched);
    IniFile(watched).write(IniFile::Changes()
                               .eraseSection(QStringLiteral("Reopen"))
                               .writeInteger(QStringLiteral("FormSize"), QStringLiteral("Top"), 3)
                               .writeString(QStringLiteral("Reopen"), QStringLiteral("File1"), QStringLiteral("/a"))
                               .writeString(QStringLiteral("Reopen"), QStringLiteral("File2"), QStringLiteral("/b"))
                               .eraseSection(QStringLiteral("FormSize")));
    QCOMPARE(contents(watched), QByteArray("[Reopen]\nFile1=/a\nFile2=/b\n"));
    QVERIFY(inode(watched) != first);

    IniFile single(path());
    single.eraseSection(QStringLiteral("Reopen"));
    single.writeInteger(QStringLiteral("FormSize"), QStringLiteral("Top"), 3);
    single.writeString(QStringLiteral("Reopen"), QStringLiteral("File1"), QStringLiteral("/a"));
    single.writeString(QStringLiteral("Reopen"), QStringLiteral("File2"), QStringLiteral("/b"));
    single.eraseSection(QStringLiteral("FormSize"));
    QCOMPARE(contents(path()), contents(watched));

    // Nothing to change, nothing saved: the same file stays.
    const ino_t saved = inode(watched);
    IniFile(watched).write(IniFile::Changes().writeString(QStringLiteral("Reopen"), QStringLiteral("File1"), "/a"));
    IniFile(watched).write(IniFile::Changes());
    QCOMPARE(inode(watched), saved);
}

void IniFileTest::encodings_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QByteArray>("after");

    // clang-format off
    QTest::newRow("UTF-8") << QByteArray("[V]\nOld=Caf\xC3\xA9 \xE2\x82\xAC\n") << QStringLiteral("Café €") << QStringLiteral("Thé") << QByteArray("[V]\nOld=Caf\xC3\xA9 \xE2\x82\xAC\nNew=Th\xC3\xA9\n");
    QTest::newRow("Windows-1252 stays Windows-1252") << QByteArray("[V]\nOld=Caf\xE9 \x80\n") << QStringLiteral("Café €") << QStringLiteral("Thé €") << QByteArray("[V]\nOld=Caf\xE9 \x80\nNew=Th\xE9 \x80\n");
    QTest::newRow("undefined Windows-1252 bytes survive") << QByteArray("[V]\nOld=\x81\x8D\x8F\x90\x9D\n") << QStringLiteral("\u0081\u008D\u008F\u0090\u009D") << QStringLiteral("x") << QByteArray("[V]\nOld=\x81\x8D\x8F\x90\x9D\nNew=x\n");
    QTest::newRow("a value Windows-1252 lacks goes in UTF-8, the other lines stay") << QByteArray("[V]\nOld=Caf\xE9 \x80\n") << QStringLiteral("Café €") << QStringLiteral("\u0142\u00F3d\u017A") << QByteArray("[V]\nOld=Caf\xE9 \x80\nNew=\xC5\x82\xC3\xB3" "d\xC5\xBA\n");
    QTest::newRow("byte order mark kept") << QByteArray("\xEF\xBB\xBF[V]\nOld=\xC3\xA9\n") << QStringLiteral("é") << QStringLiteral("é") << QByteArray("\xEF\xBB\xBF[V]\nOld=\xC3\xA9\nNew=\xC3\xA9\n");
    QTest::newRow("overlong UTF-8 is no UTF-8") << QByteArray("[V]\nOld=\xC0\xAF\n") << QStringLiteral("\u00C0\u00AF") << QStringLiteral("x") << QByteArray("[V]\nOld=\xC0\xAF\nNew=x\n");
    // clang-format on
}

void IniFileTest::encodings()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QByteArray, after);

    put(path(), before);
    IniFile ini(path());
    QCOMPARE(ini.readString(QStringLiteral("V"), QStringLiteral("Old"), QString()), oldText);
    ini.writeString(QStringLiteral("V"), QStringLiteral("New"), newText);
    QCOMPARE(contents(path()), after);
    QCOMPARE(ini.readString(QStringLiteral("V"), QStringLiteral("Old"), QString()), oldText);
    QCOMPARE(ini.readString(QStringLiteral("V"), QStringLiteral("New"), QString()), newText);
}

void IniFileTest::linesDecodeOnTheirOwn_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Op>("op");
    QTest::addColumn<QByteArray>("after");
    // "Section|Key|reading before|reading after" for the keys the row looks at.
    QTest::addColumn<QStringList>("reads");

    auto write = [](const char* section, const char* key, QString value) -> Op {
        return [=](IniFile& ini) { ini.writeString(QString::fromUtf8(section), QString::fromUtf8(key), value); };
    };
    auto erase = [](const char* section) -> Op {
        return [=](IniFile& ini) { ini.eraseSection(QString::fromUtf8(section)); };
    };

    // clang-format off
    QTest::newRow("fixing the one Windows-1252 line leaves the UTF-8 line alone") << QByteArray("[S]\nA=\xC3\xA9\nK=\xE9\n") << write("S", "K", "x") << QByteArray("[S]\nA=\xC3\xA9\nK=x\n") << QStringList{"S|A|é|é", "S|K|é|x"};
    QTest::newRow("erasing the only Windows-1252 section") << QByteArray("[S]\nA=\xC3\xA9\n[X]\nB=\xE9\n") << erase("X") << QByteArray("[S]\nA=\xC3\xA9\n") << QStringList{"S|A|é|é", "X|B|é|<default>"};
    QTest::newRow("erasing a section between mixed ones") << QByteArray("[A]\nx=\xE9\n[B]\ny=\xC3\xA9\n[C]\nz=\xE9\r\nw=\xC3\xA9\n") << erase("B") << QByteArray("[A]\nx=\xE9\n[C]\nz=\xE9\r\nw=\xC3\xA9\n") << QStringList{"A|x|é|é", "C|z|é|é", "C|w|é|é", "B|y|é|<default>"};
    QTest::newRow("a new value in a mixed file takes Windows-1252") << QByteArray("[S]\nU=\xE2\x82\xAC\nW=\x80\n") << write("S", "N", "é €") << QByteArray("[S]\nU=\xE2\x82\xAC\nW=\x80\nN=\xE9 \x80\n") << QStringList{"S|U|€|€", "S|W|€|€", "S|N|<default>|é €"};
    QTest::newRow("a value whose Windows-1252 bytes would read as UTF-8 goes in UTF-8") << QByteArray("[S]\nW=\xE9\n") << write("S", "N", "Ã©") << QByteArray("[S]\nW=\xE9\nN=\xC3\x83\xC2\xA9\n") << QStringList{"S|W|é|é", "S|N|<default>|Ã©"};
    QTest::newRow("a Windows-1252 name with a value Windows-1252 lacks: that line goes UTF-8") << QByteArray("[S]\nGr\xF6\xDF" "e=1\nW=\xE9\n") << write("S", "Größe", "\u0142") << QByteArray("[S]\nGr\xC3\xB6\xC3\x9F" "e=\xC5\x82\nW=\xE9\n") << QStringList{"S|Größe|1|\u0142", "S|W|é|é"};
    QTest::newRow("a line keeps how its name reads when its value changes") << QByteArray("[S]\nGr\xC3\xB6=\xE9\nA=\xC3\xA9\n") << write("S", "GrÃ¶", "x") << QByteArray("[S]\nGr\xC3\x83\xC2\xB6=x\nA=\xC3\xA9\n") << QStringList{"S|GrÃ¶|é|x", "S|Grö|<default>|<default>", "S|A|é|é"};
    QTest::newRow("a new section in a Windows-1252 file") << QByteArray("[S]\nW=\xE9\n") << write("Café", "k", "v") << QByteArray("[S]\nW=\xE9\n[Caf\xE9]\nk=v\n") << QStringList{"S|W|é|é", "Café|k|<default>|v"};
    QTest::newRow("a new value in a UTF-8 section of a mixed file follows the file") << QByteArray("[Caf\xE9]\nk=\xC3\xA9\n[Th\xC3\xA9]\nk=\xC3\xA9\n") << write("Thé", "k", "ü") << QByteArray("[Caf\xE9]\nk=\xC3\xA9\n[Th\xC3\xA9]\nk=\xFC\n") << QStringList{"Café|k|é|é", "Thé|k|é|ü"};
    // clang-format on
}

void IniFileTest::linesDecodeOnTheirOwn()
{
    QFETCH(QByteArray, before);
    QFETCH(Op, op);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, reads);

    put(path(), before);
    IniFile ini(path());
    // Each key as "Section|Key|reading", so that a failure names the key.
    auto readings = [&](bool expected, int column) {
        QStringList seen;
        for (const QString& row : reads) {
            const QStringList part = row.split(u'|');
            const QString text =
                expected ? part[column] : ini.readString(part[0], part[1], QStringLiteral("<default>"));
            seen << part[0] + u'|' + part[1] + u'|' + text;
        }
        return seen;
    };
    QCOMPARE(readings(false, 2), readings(true, 2));
    op(ini);
    QCOMPARE(contents(path()), after);
    QCOMPARE(readings(false, 3), readings(true, 3));
}

void IniFileTest::badInput_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("x");
    QTest::addColumn<QByteArray>("after");  // once A/y=2 is written

    // clang-format off
    QTest::newRow("garbage lines") << QByteArray("]]]\n[\n[A\n=5\n===\n[]\n\t\n[A]\n = 3\nx=1\n[]]\n") << 1 << QByteArray("]]]\n[\n[A\n=5\n===\n[]\n\t\n[A]\n = 3\nx=1\ny=2\n[]]\n");
    QTest::newRow("binary bytes") << raw("\x00\x01\xFF\xFE\n[A]\nx=4\n\x00=\x00\x02\n\x7F\x80") << 4 << raw("\x00\x01\xFF\xFE\n[A]\nx=4\n\x00=\x00\x02\ny=2\n\x7F\x80");
    QTest::newRow("NUL inside a value") << raw("[A]\nx=1\x00\n") << -1 << raw("[A]\nx=1\x00\ny=2\n");
    QTest::newRow("missing final line end") << QByteArray("[A]\nx=5") << 5 << QByteArray("[A]\nx=5\ny=2\n");
    QTest::newRow("duplicated sections and keys") << QByteArray("[A]\nx=6\nx=7\n[A]\nx=8\ny=9\n") << 6 << QByteArray("[A]\nx=6\nx=7\ny=2\n[A]\nx=8\ny=9\n");
    QTest::newRow("stray CRs") << QByteArray("[A]\r\r\nx=3\r\r\n") << 3 << QByteArray("[A]\r\r\nx=3\r\r\ny=2\r\n");
    QTest::newRow("UTF-8 cut short at the end") << QByteArray("[A]\nx=2\nz=\xE2\x82") << 2 << QByteArray("[A]\nx=2\nz=\xE2\x82\ny=2\n");
    // clang-format on
}

void IniFileTest::badInput()
{
    QFETCH(QByteArray, before);
    QFETCH(int, x);
    QFETCH(QByteArray, after);

    put(path(), before);
    IniFile ini(path());
    QCOMPARE(ini.readInteger(QStringLiteral("A"), QStringLiteral("x"), -1), x);
    ini.writeInteger(QStringLiteral("A"), QStringLiteral("y"), 2);
    QCOMPARE(contents(path()), after);
}

void IniFileTest::fileNearTheBound()
{
    // Many sections and keys, one long line and some binary noise, just under the bound;
    // the keys looked for sit behind all of it.
    QByteArray big;
    big.reserve(IniFile::MaxFileSize);
    for (int s = 0; big.size() < 600 * 1024; ++s) {
        big += "[Section" + QByteArray::number(s) + "]\n";
        for (int k = 0; k < 50; ++k)
            big += "Key" + QByteArray::number(k) + "=value number " + QByteArray::number(k) + "\n";
    }
    const int lineLength = 200 * 1024;
    big += "[Huge]\nLine=" + QByteArray(lineLength, 'h') + "\n";
    const int noise = 100 * 1024;
    for (int i = 0; i < noise; ++i)
        big += char(i * 7 % 256);
    big += "\n[Target]\nx=77\n";
    QVERIFY(big.size() < IniFile::MaxFileSize - 100);
    put(path(), big);

    IniFile ini(path());
    QCOMPARE(ini.readInteger(QStringLiteral("target"), QStringLiteral("X"), 0), 77);
    QCOMPARE(ini.readString(QStringLiteral("Huge"), QStringLiteral("Line"), QString()).size(), IniFile::MaxTextLength);
    ini.write(IniFile::Changes()
                  .writeInteger(QStringLiteral("Target"), QStringLiteral("x"), 78)
                  .writeInteger(QStringLiteral("Section0"), QStringLiteral("Key0"), 5)
                  .writeInteger(QStringLiteral("New"), QStringLiteral("y"), 6)
                  .eraseSection(QStringLiteral("Huge")));

    QByteArray expected = big;
    expected.replace("[Target]\nx=77\n", "[Target]\nx=78\n");
    expected.replace("[Section0]\nKey0=value number 0\n", "[Section0]\nKey0=5\n");
    expected.remove(expected.indexOf("[Huge]\n"), 7 + 5 + lineLength + 1 + noise + 1);
    expected += "[New]\ny=6\n";
    QVERIFY(contents(path()) == expected);
}

void IniFileTest::unusableFilesAreLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    // clang-format off
    QTest::newRow("FIFO without a writer") << "fifo" << "is not a regular file";
    QTest::newRow("link to an endless device") << "zero" << "is not a regular file";
    QTest::newRow("folder") << "folder" << "is not a regular file";
    QTest::newRow("one byte over the bound") << "large" << "is larger than 1 MB";
    QTest::newRow("sparse 300 MB") << "sparse" << "is larger than 1 MB";
    // clang-format on
}

void IniFileTest::unusableFilesAreLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    const QString file = path();
    QByteArray before;
    if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == u"zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(file));
    } else if (kind == u"large") {
        before = "[FormSize]\nTop=5\n" + QByteArray(IniFile::MaxFileSize - 17 + 1, ';');
        put(file, before);
    } else {
        QFile sparse(file);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        QVERIFY(sparse.write("[FormSize]\nTop=5\n") > 0);
        QVERIFY(sparse.resize(300 * 1024 * 1024));
    }
    const QFileInfo was(file);
    while (takeSettingsFileNotice()) {
    }

    // A FIFO would block an open or a read until a writer comes; a device would be read
    // for ever: none of it gets that far.
    IniFile ini(file);
    QCOMPARE(ini.readInteger(QStringLiteral("FormSize"), QStringLiteral("Top"), -1), -1);
    QCOMPARE(ini.read().readString(QStringLiteral("FormSize"), QStringLiteral("Top"), QStringLiteral("d")),
             QStringLiteral("d"));
    ini.writeInteger(QStringLiteral("FormSize"), QStringLiteral("Top"), 9);
    ini.write(IniFile::Changes().writeBool(QStringLiteral("A"), QStringLiteral("B"), true).eraseSection("FormSize"));
    ini.eraseSection(QStringLiteral("FormSize"));

    const QFileInfo now(file);
    QCOMPARE(now.isSymLink(), was.isSymLink());
    QCOMPARE(now.isDir(), was.isDir());
    QCOMPARE(now.size(), was.size());
    QCOMPARE(now.lastModified(), was.lastModified());
    if (!before.isEmpty())
        QVERIFY(contents(file) == before);
    QVERIFY(!QFile::exists(file + QStringLiteral(".tmp")));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("tessaly.ini")});

    // Told once for the path, however often it was used.
    const std::optional<QString> notice = takeSettingsFileNotice();
    QVERIFY(notice);
    QCOMPARE(*notice,
             QStringLiteral("The settings file %1 %2. Tessaly leaves it as it is and uses its default settings.")
                 .arg(file, problem));
    QVERIFY(!takeSettingsFileNotice());
    IniFile(file).readBool(QStringLiteral("A"), QStringLiteral("B"), false);
    QVERIFY(!takeSettingsFileNotice());
}

void IniFileTest::refusedWrites_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<Op>("op");

    const Op writeString = [](IniFile& ini) { ini.writeString("Viewer", "Text", ".TXT"); };
    const Op writeInteger = [](IniFile& ini) { ini.writeInteger("FormSize", "Top", 1); };
    const Op writeBool = [](IniFile& ini) { ini.writeBool("Appearance", "Hints", true); };
    // clang-format off
    QTest::newRow("folder is a file, text") << "plain/tessaly.ini" << writeString;
    QTest::newRow("folder is a file, integer") << "plain/tessaly.ini" << writeInteger;
    QTest::newRow("folder is a file, flag") << "plain/tessaly.ini" << writeBool;
    // clang-format on
}

void IniFileTest::refusedWrites()
{
    QFETCH(QString, relativePath);
    QFETCH(Op, op);

    put(path(QStringLiteral("plain")), "not a folder\n");
    const QString full = path(relativePath);

    IniFile ini(full);
    try {
        op(ini);
        QFAIL("the write was not refused");
    } catch (const TessalyError& error) {
        QCOMPARE(error.message(), QStringLiteral("Unable to write to ") + full);
    }
    QCOMPARE(ini.readInteger(QStringLiteral("KeyState"), QStringLiteral("Caps_Lock"), 7), 7);
    QCOMPARE(contents(path(QStringLiteral("plain"))), QByteArray("not a folder\n"));
}

void IniFileTest::settingsPlaceIsProgramFolderWhenWritable()
{
    const QString program = path(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(program));
    QCOMPARE(settingsFilePathIn(program, path(QStringLiteral("config"))), program + QStringLiteral("/tessaly.ini"));
    QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!QFile::exists(path(QStringLiteral("config"))));
}

void IniFileTest::settingsPlaceFallsBackToConfigFolder()
{
    put(path(QStringLiteral("plain")), "");
    const QString config = path(QStringLiteral("config"));
    const QString place = settingsFilePathIn(path(QStringLiteral("plain/bin")), config);
    QCOMPARE(place, config + QStringLiteral("/tessaly/tessaly.ini"));
    QVERIFY(QFileInfo(config + QStringLiteral("/tessaly")).isDir());
    IniFile(place).writeInteger(QStringLiteral("FormSize"), QStringLiteral("Top"), 3);
    QCOMPARE(contents(place), QByteArray("[FormSize]\nTop=3\n"));
}

void IniFileTest::settingsPlaceFollowsTheProgramAndTheTestSeam()
{
    // The test program's own folder is writable.
    const QString first = settingsFilePath();
    QCOMPARE(first, QCoreApplication::applicationDirPath() + QStringLiteral("/tessaly.ini"));
    QVERIFY(QDir(QCoreApplication::applicationDirPath())
                .entryList({QStringLiteral(".tessaly-probe-*")}, QDir::Hidden | QDir::Files)
                .isEmpty());
    setSettingsFilePathForTesting(path());
    QCOMPARE(settingsFilePath(), path());
}

QTEST_GUILESS_MAIN(IniFileTest)
#include "IniFileTest.moc"
