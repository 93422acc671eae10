// The document loader and saver on a real document control, with real files.

#include "platform/document/DocumentControl.h"
#include "platform/document/docio/Conversion.h"
#include "platform/document/docio/DocumentIO.h"
#include "platform/document/docio/InPlaceSave.h"
#include "platform/document/rtf/Rtf.h"
#include "testing/FifoGuard.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>

namespace {

// Reads a little text and then fails; writes half of its first piece.
class BrokenConversion : public TConversion {
public:
    int ConvertRead(QIODevice&, char* buffer, int) override
    {
        if (produced++ == 0) {
            std::memcpy(buffer, "partial\r\n", 10);
            return 9;
        }
        return -1;
    }
    int ConvertWrite(QIODevice& stream, const char* buffer, int bufferSize) override
    {
        return TConversion::ConvertWrite(stream, buffer, bufferSize / 2);
    }
    int produced = 0;
};

constexpr auto kBroken = "brokenio";

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "(unreadable)";
    return f.readAll();
}

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TessalyError& e) {
        return e.message();
    }
    return QString();
}

// A document with a few formatted runs and a centred paragraph.
void fillFormatted(QTextDocument& doc)
{
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italicRed;
    italicRed.setFontItalic(true);
    italicRed.setForeground(QColor(0xC0, 0x00, 0x00));
    QTextCharFormat big;
    big.setFontPointSize(20);
    big.setFontUnderline(true);
    c.insertText(QStringLiteral("Plain "));
    c.insertText(QStringLiteral("bold"), bold);
    c.insertText(QStringLiteral(" and "), QTextCharFormat());
    c.insertText(QStringLiteral("red italic"), italicRed);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centred, QTextCharFormat());
    c.insertText(QStringLiteral("Big underlined"), big);
}

// A folder that takes no new entry for whoever saves into it, holding one
// file that may be written, and a state folder of that user's. Root may write
// to any folder, so as root the save runs in a child process as the
// unprivileged user (65534).
struct LockedFolder {
    QString folder, target, state;
    bool asRoot = ::geteuid() == 0;

    LockedFolder(const QString& parent, const QByteArray& content)
    {
        folder = parent + "/locked";
        target = folder + "/notes.txt";
        state = parent + "/state";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(state));
        writeBytes(target, content);
        QVERIFY(
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        if (asRoot) {
            // The unprivileged user must reach the folders.
            QVERIFY(QFile::setPermissions(parent, QFile::permissions(parent) | QFile::ExeOther));
            QVERIFY(::chown(QFile::encodeName(state).constData(), 65534, 65534) == 0);
        }
        qputenv("XDG_STATE_HOME", state.toLocal8Bit());
    }
    ~LockedFolder()
    {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qunsetenv("XDG_STATE_HOME");
    }
    // Runs one function of this test program with `variable` set to the
    // target, as the user the folder is locked for.
    void startChild(QProcess& process, const char* function, const char* variable) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(variable), target);
        env.insert(QStringLiteral("XDG_STATE_HOME"), state);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        QStringList command{QCoreApplication::applicationFilePath(), QString::fromLatin1(function)};
        if (asRoot)
            command = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + command;
        process.start(asRoot ? QStandardPaths::findExecutable(QStringLiteral("setpriv")) : command.takeFirst(),
                      command);
    }
    QStringList keptEntries() const { return QDir(state + "/tessaly/kept").entryList(QDir::Files); }
};

QTextCharFormat formatAt(const QTextDocument& doc, int qtPosition)
{
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(qtPosition + 1);  // the format of the character before the cursor
    return c.charFormat();
}

}  // namespace

class DocumentIOTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void plainFilesAreSavedBackByteForByte_data();
    void plainFilesAreSavedBackByteForByte();
    void contentDecidesHowAFileIsRead();
    void nameDecidesHowAFileIsWritten_data();
    void nameDecidesHowAFileIsWritten();
    void rtfSavedThenLoadedKeepsTextAndFormatting();
    void plainTextSaveOfARichDocumentTellsOnce();
    void loadReplacesTheDocumentAndResetsEditing();
    void eachLoadDecidesTheWrapAfresh_data();
    void eachLoadDecidesTheWrapAfresh();
    void newDocumentIsWrittenAsUtf8WithLf();
    void textWindows1252CannotHoldSwitchesTheFileToUtf8();
    void loadsUpToTheTextLimit_data();
    void loadsUpToTheTextLimit();
    void loadsBeyondTheDefaultLimitAreRefused();
    void hugeFilesAreRefusedUnread_data();
    void hugeFilesAreRefusedUnread();
    void rtfMayHoldMoreMarkupThanPlainTextBytes();
    void theKindAndStampOfTheFileAreKept();
    void failedLoadLeavesEverythingAsItWas_data();
    void failedLoadLeavesEverythingAsItWas();
    void discardedReadReportsTheSameErrors();
    void failedSaveLeavesTheOldFileAndTheState_data();
    void failedSaveLeavesTheOldFileAndTheState();
    void nonRegularFilesAreRefusedAtOnce_data();
    void nonRegularFilesAreRefusedAtOnce();
    void fileInAFolderThatRefusesNewFilesIsWrittenInPlace();
    void killedInPlaceSavesLeaveTheOldOrTheNewFile();
    void diskFullDuringSaveLeavesTheOldFile();
    void saveKeepsThePermissionsOfTheFileItReplaces();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void DocumentIOTest::initTestCase()
{
    AddConversion(kBroken, [] { return std::make_unique<BrokenConversion>(); });
}

void DocumentIOTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void DocumentIOTest::plainFilesAreSavedBackByteForByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("editorText");

    // clang-format off
    QTest::newRow("utf-8 lf") << QByteArray("caf\xC3\xA9\nsecond line\n\nend\n") << QString::fromUtf8("café\r\nsecond line\r\n\r\nend\r\n");
    QTest::newRow("utf-8 crlf") << QByteArray("caf\xC3\xA9\r\nsecond\r\n") << QString::fromUtf8("café\r\nsecond\r\n");
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF\xE2\x82\xAC 5\nx") << QString::fromUtf8("€ 5\r\nx");
    QTest::newRow("utf-8 bom crlf") << QByteArray("\xEF\xBB\xBFone\r\ntwo") << "one\r\ntwo";
    QTest::newRow("1252 lf") << QByteArray("caf\xE9\n\x80 \x93q\x94\n") << QString::fromUtf8("café\r\n€ “q”\r\n");
    QTest::newRow("1252 crlf") << QByteArray("na\xEFve\r\n\xA0\xFF") << QString::fromUtf8("naïve\r\n\u00A0ÿ");
    QTest::newRow("no final break") << QByteArray("a\nb") << "a\r\nb";
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("1252 crlf, final break") << QByteArray("caf\xE9\r\nx\r\n") << QString::fromUtf8("café\r\nx\r\n");
    // clang-format on
}

void DocumentIOTest::plainFilesAreSavedBackByteForByte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, editorText);

    writeBytes(path("in.txt"), bytes);
    DocumentControl control;
    DocumentIO::loadFromFile(control, path("in.txt"));
    QCOMPARE(control.text(), editorText);
    QCOMPARE(control.textLength(), int(editorText.size()));

    DocumentIO::saveToFile(control, path("out.txt"));
    QCOMPARE(readBytes(path("out.txt")), bytes);
}

void DocumentIOTest::contentDecidesHowAFileIsRead()
{
    QTextDocument source;
    fillFormatted(source);
    const QByteArray rtf = Rtf::write(source);
    writeBytes(path("doc.rtf"), rtf);
    // The file type comes from the content, not the name.
    writeBytes(path("doc.txt"), rtf);

    DocumentControl control;
    DocumentIO::loadFromFile(control, path("doc.txt"));
    QCOMPARE(control.document()->toPlainText(), source.toPlainText());
    QCOMPARE(formatAt(*control.document(), 7).fontWeight(), int(QFont::Bold));

    // A plain-text save in between changes nothing about later loads.
    DocumentIO::saveToFile(control, path("saved.txt"));
    QVERIFY(!Rtf::isRtf(readBytes(path("saved.txt"))));
    DocumentIO::loadFromFile(control, path("doc.rtf"));
    QCOMPARE(control.document()->toPlainText(), source.toPlainText());
    QCOMPARE(formatAt(*control.document(), 7).fontWeight(), int(QFont::Bold));

    writeBytes(path("plain.rtf"), "not rich\nat all");
    DocumentIO::loadFromFile(control, path("plain.rtf"));
    QCOMPARE(control.text(), QStringLiteral("not rich\r\nat all"));
    // Markup that does not start the stream is text.
    writeBytes(path("quoted.txt"), " {\\rtf1 not read}");
    DocumentIO::loadFromFile(control, path("quoted.txt"));
    QCOMPARE(control.text(), QStringLiteral(" {\\rtf1 not read}"));
}

void DocumentIOTest::nameDecidesHowAFileIsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rtf");
    // clang-format off
    QTest::newRow("notes.rtf") << "notes.rtf" << true;
    QTest::newRow("NOTES.RTF") << "NOTES.RTF" << true;
    QTest::newRow("notes.Rtf") << "notes.Rtf" << true;
    QTest::newRow("notes.txt") << "notes.txt" << false;
    QTest::newRow("notes.TXT") << "notes.TXT" << false;
    QTest::newRow("rtf, no dot") << "notesrtf" << false;
    QTest::newRow("notes.rtf.bak") << "notes.rtf.bak" << false;
    QTest::newRow("folder named .rtf") << "dir.rtf/notes" << false;
    // clang-format on
}

void DocumentIOTest::nameDecidesHowAFileIsWritten()
{
    QFETCH(QString, name);
    QFETCH(bool, rtf);
    QVERIFY(QDir(m_dir->path()).mkdir("dir.rtf"));
    // Both kinds of document, each written under every name: a document read
    // from RTF is still written as text to a text name, and the reverse.
    writeBytes(path("from.txt"), "caf\xE9\r\nline");
    QTextDocument source;
    fillFormatted(source);
    writeBytes(path("from.rtf"), Rtf::write(source));
    for (const char* from : {"from.txt", "from.rtf"}) {
        DocumentControl control;
        DocumentIO::loadFromFile(control, path(from));
        const QString text = control.text();
        DocumentIO::saveToFile(control, path(name));
        const QByteArray written = readBytes(path(name));
        QCOMPARE(Rtf::isRtf(written), rtf);
        if (!rtf && QByteArray(from) == "from.txt")
            QCOMPARE(written, QByteArray("caf\xE9\r\nline"));
        DocumentControl reread;
        DocumentIO::loadFromFile(reread, path(name));
        QCOMPARE(reread.text(), text);
    }
}

void DocumentIOTest::rtfSavedThenLoadedKeepsTextAndFormatting()
{
    DocumentControl written;
    fillFormatted(*written.document());
    DocumentIO::saveToFile(written, path("notes.rtf"));
    QVERIFY(Rtf::isRtf(readBytes(path("notes.rtf"))));

    DocumentControl read;
    DocumentIO::loadFromFile(read, path("notes.rtf"));
    const QTextDocument& doc = *read.document();
    QCOMPARE(read.text(), written.text());
    QCOMPARE(formatAt(doc, 0).fontWeight(), int(QFont::Normal));
    QCOMPARE(formatAt(doc, 7).fontWeight(), int(QFont::Bold));
    QCOMPARE(formatAt(doc, 16).fontItalic(), true);
    QCOMPARE(formatAt(doc, 16).foreground().color(), QColor(0xC0, 0x00, 0x00));
    QCOMPARE(formatAt(doc, 12).fontItalic(), false);
    const int big = int(doc.toPlainText().indexOf(QStringLiteral("Big")));
    QCOMPARE(formatAt(doc, big).fontPointSize(), 20.0);
    QCOMPARE(formatAt(doc, big).fontUnderline(), true);
    QCOMPARE(doc.findBlock(big).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(doc.firstBlock().blockFormat().alignment() & Qt::AlignHCenter, Qt::Alignment());
}

void DocumentIOTest::plainTextSaveOfARichDocumentTellsOnce()
{
    writeBytes(path("rich.rtf"),
               "{\\rtf1 {\\b bold}\\par\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\pard"
               "{\\pict\\wmetafile8\\picw100\\pich100 0100} x{\\super\\chftn}{\\footnote note}\\par}");
    DocumentControl control;
    DocumentIO::loadFromFile(control, path("rich.rtf"));
    DocumentIO::saveToFile(control, path("rich.txt"));
    // The cells are lines; the picture and the note are not text.
    QCOMPARE(readBytes(path("rich.txt")), QByteArray("bold\na\nb\n x"));
    const QString notice = DocumentIO::takePlainTextNotice(control);
    QVERIFY2(notice.contains(QStringLiteral("without its formatting, tables, pictures, notes and links.")),
             qPrintable(notice));
    QCOMPARE(DocumentIO::takePlainTextNotice(control), QString());
    // Once per document; RTF saves and plain documents say nothing.
    DocumentIO::saveToFile(control, path("again.txt"));
    DocumentIO::saveToFile(control, path("rich-saved.rtf"));
    QCOMPARE(DocumentIO::takePlainTextNotice(control), QString());
    DocumentIO::loadFromFile(control, path("rich.rtf"));
    DocumentIO::saveToFile(control, path("rich.rtf.txt"));
    QVERIFY(!DocumentIO::takePlainTextNotice(control).isEmpty());
    DocumentIO::newDocument(control);
    control.setText(QStringLiteral("plain words"));
    DocumentIO::saveToFile(control, path("plain.txt"));
    QCOMPARE(DocumentIO::takePlainTextNotice(control), QString());
}

void DocumentIOTest::loadReplacesTheDocumentAndResetsEditing()
{
    writeBytes(path("a.txt"), "loaded\ntext");
    DocumentControl control;
    fillFormatted(*control.document());
    control.setSelection(8, 8);  // inside the bold run: the loaded text must not take it
    QVERIFY(control.currentCharFormat().fontWeight() == QFont::Bold);
    control.replaceSelection(QStringLiteral("typed"));
    QVERIFY(control.isModified());
    QVERIFY(control.canUndo());
    control.setReadOnly(true);

    DocumentIO::loadFromFile(control, path("a.txt"));
    QCOMPARE(control.text(), QStringLiteral("loaded\r\ntext"));
    QVERIFY(!control.isModified());
    QVERIFY(!control.canUndo());
    QVERIFY(control.isReadOnly());
    QCOMPARE(control.caretPosition(), 0);
    QCOMPARE(formatAt(*control.document(), 2).fontWeight(), int(QFont::Normal));
    QCOMPARE(formatAt(*control.document(), 9).fontWeight(), int(QFont::Normal));
}

void DocumentIOTest::eachLoadDecidesTheWrapAfresh_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("anywhere");
    const QByteArray longRun(DocumentControl::LongRunLength, 'x');
    // clang-format off
    QTest::newRow("text of words") << "words.txt" << QByteArray("some words\n").repeated(50) << false;
    QTest::newRow("text with a long run") << "run.txt" << "a " + longRun << true;
    QTest::newRow("RTF of words") << "words.rtf" << "{\\rtf1 " + QByteArray("some words ").repeated(50) + "}" << false;
    QTest::newRow("RTF with a long run") << "run.rtf" << "{\\rtf1 a " + longRun + "}" << true;
    // clang-format on
}

// A document holding a run too long to wrap at words wraps anywhere; the file
// loaded next decides again by its own text, whichever its kind.
void DocumentIOTest::eachLoadDecidesTheWrapAfresh()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, anywhere);
    auto wrapsAnywhere = [](const DocumentControl& control) {
        return control.document()->defaultTextOption().wrapMode() == QTextOption::WrapAnywhere;
    };
    DocumentControl control;
    control.resize(300, 200);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    for (const QString& before : {QStringLiteral("long.txt"), QStringLiteral("long.rtf")}) {
        const QByteArray run(4 * DocumentControl::LongRunLength, 'y');
        writeBytes(m_dir->filePath(before), before.endsWith(".rtf") ? "{\\rtf1 " + run + "}" : run);
        DocumentIO::loadFromFile(control, m_dir->filePath(before));
        QVERIFY2(wrapsAnywhere(control), qPrintable(before));
        writeBytes(m_dir->filePath(name), bytes);
        DocumentIO::loadFromFile(control, m_dir->filePath(name));
        QVERIFY2(wrapsAnywhere(control) == anywhere, qPrintable(before));
    }
}

void DocumentIOTest::newDocumentIsWrittenAsUtf8WithLf()
{
    writeBytes(path("old.txt"), "\xE9t\xE9\r\n");
    DocumentControl control;
    DocumentIO::loadFromFile(control, path("old.txt"));
    QCOMPARE(DocumentIO::textFileFormat(control).encoding, TextEncoding::Windows1252);

    control.setModified(true);
    DocumentIO::newDocument(control);
    QCOMPARE(control.text(), QString());
    QVERIFY(!control.isModified());
    QVERIFY(DocumentIO::textFileFormat(control) == TextFileFormat{});

    control.replaceSelection(QString::fromUtf8("été\r\nsecond"));
    DocumentIO::saveToFile(control, path("new.txt"));
    QCOMPARE(readBytes(path("new.txt")), QByteArray("\xC3\xA9t\xC3\xA9\nsecond"));
}

void DocumentIOTest::textWindows1252CannotHoldSwitchesTheFileToUtf8()
{
    writeBytes(path("a.txt"), "caf\xE9\r\n");
    DocumentControl control;
    DocumentIO::loadFromFile(control, path("a.txt"));
    control.setSelection(control.textLength(), control.textLength());
    control.replaceSelection(QString::fromUtf8("Ω"));
    DocumentIO::saveToFile(control, path("a.txt"));
    QCOMPARE(readBytes(path("a.txt")), QByteArray("caf\xC3\xA9\r\n\xCE\xA9"));
    QCOMPARE(DocumentIO::textFileFormat(control).encoding, TextEncoding::Utf8);
    QCOMPARE(DocumentIO::textFileFormat(control).lineEnd, LineEnd::CrLf);
}

void DocumentIOTest::loadsUpToTheTextLimit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fits");
    // The limit is 10 editor positions; each break counts two.
    // clang-format off
    QTest::newRow("exactly at the limit") << QByteArray("12345678\n") << true;
    QTest::newRow("crlf at the limit") << QByteArray("1234\r\n5678") << true;
    QTest::newRow("one beyond") << QByteArray("123456789\n") << false;
    QTest::newRow("break tips it over") << QByteArray("123456789\r\n") << false;
    QTest::newRow("bom counts nothing") << QByteArray("\xEF\xBB\xBF" "1234567890") << true;
    // clang-format on
}

void DocumentIOTest::loadsUpToTheTextLimit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fits);
    writeBytes(path("limit.txt"), bytes);
    DocumentControl control;
    control.setTextLimit(10);
    control.setText(QStringLiteral("before"));
    const QString error = errorOf([&] { DocumentIO::loadFromFile(control, path("limit.txt")); });
    if (fits) {
        QCOMPARE(error, QString());
        QCOMPARE(control.textLength(), 10);
    } else {
        QVERIFY2(error.contains(path("limit.txt")), qPrintable(error));
        QCOMPARE(control.text(), QStringLiteral("before"));
    }
}

void DocumentIOTest::loadsBeyondTheDefaultLimitAreRefused()
{
    // 8,000,001 positions of plain text, and an RTF whose text is longer
    // than a small limit although the file is not.
    QByteArray big(8'000'001 - 2, 'x');
    big.append('\n');
    writeBytes(path("big.log"), big);
    DocumentControl control;
    QCOMPARE(control.textLimit(), 8'000'000);
    control.setText(QStringLiteral("kept"));
    control.setModified(true);
    const QString error = errorOf([&] { DocumentIO::loadFromFile(control, path("big.log")); });
    QVERIFY2(error.contains(path("big.log")), qPrintable(error));
    QCOMPARE(control.text(), QStringLiteral("kept"));
    QVERIFY(control.isModified());

    QTextDocument source;
    fillFormatted(source);
    writeBytes(path("rich.rtf"), Rtf::write(source));
    control.setTextLimit(10);
    const QString rtfError = errorOf([&] { DocumentIO::loadFromFile(control, path("rich.rtf")); });
    QVERIFY2(rtfError.contains(path("rich.rtf")), qPrintable(rtfError));
    QCOMPARE(control.text(), QStringLiteral("kept"));
}

void DocumentIOTest::hugeFilesAreRefusedUnread_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("start");
    // clang-format off
    QTest::newRow("2 GB that starts as RTF") << "huge.txt" << (qint64(2) << 30) << QByteArray("{\\rtf1 ");
    QTest::newRow("RTF one byte past 256 MB") << "big.rtf" << (qint64(256'000'000) + 1) << QByteArray("{\\rtf1 ");
    QTest::newRow("300 MB of text") << "big.log" << qint64(300'000'000) << QByteArray("plain ");
    // clang-format on
}

void DocumentIOTest::hugeFilesAreRefusedUnread()
{
    // Sparse files: as large as they say, without the disk space.
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QByteArray, start);
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(start);
    QVERIFY(file.resize(size));
    file.close();

    DocumentControl control;
    control.setText(QStringLiteral("kept"));
    control.setModified(true);
    const QString error = errorOf([&] { DocumentIO::loadFromFile(control, path(name)); });
    QCOMPARE(error, TextLimitError(path(name), control.textLimit()).message());
    QVERIFY(error.contains(QStringLiteral("too large")));
    QCOMPARE(control.text(), QStringLiteral("kept"));
    QVERIFY(control.isModified());
}

void DocumentIOTest::rtfMayHoldMoreMarkupThanPlainTextBytes()
{
    // 30 MB of markup around one word: past the bound of plain text, within
    // that of RTF.
    writeBytes(path("marked.rtf"), "{\\rtf1 " + QByteArray("{\\b0}").repeated(6'000'000) + "word}");
    DocumentControl control;
    DocumentIO::loadFromFile(control, path("marked.rtf"));
    QCOMPARE(control.text(), QStringLiteral("word"));
}

void DocumentIOTest::theKindAndStampOfTheFileAreKept()
{
    // RTF in a file of any name is read as RTF, and said so; its stamp is
    // that of the file as read, and another program's rewrite changes it.
    QTextDocument source;
    fillFormatted(source);
    writeBytes(path("rich.txt"), Rtf::write(source));
    writeBytes(path("plain.rtf"), "just text");
    DocumentControl control;
    QVERIFY(!DocumentIO::storedAsRtf(control));
    QVERIFY(!DocumentIO::fileStamp(control).exists);

    DocumentIO::loadFromFile(control, path("rich.txt"));
    QVERIFY(DocumentIO::storedAsRtf(control));
    const FileStamp read = DocumentIO::fileStamp(control);
    QVERIFY(read.exists);
    QCOMPARE(read, fileStampOf(path("rich.txt")));
    DocumentIO::saveToFile(control, path("rich.txt"), DocumentIO::storedAsRtf(control));
    QVERIFY(readBytes(path("rich.txt")).startsWith("{\\rtf"));
    const FileStamp saved = DocumentIO::fileStamp(control);
    QCOMPARE(saved, fileStampOf(path("rich.txt")));
    writeBytes(path("rich.txt"), "rewritten by another program");
    QVERIFY(!(fileStampOf(path("rich.txt")) == saved));

    DocumentIO::loadFromFile(control, path("plain.rtf"));
    QVERIFY(!DocumentIO::storedAsRtf(control));
    DocumentIO::saveToFile(control, path("copy.txt"), true);
    QVERIFY(DocumentIO::storedAsRtf(control));
    QVERIFY(readBytes(path("copy.txt")).startsWith("{\\rtf"));
    DocumentIO::newDocument(control);
    QVERIFY(!DocumentIO::storedAsRtf(control));
    QVERIFY(!DocumentIO::fileStamp(control).exists);
}

void DocumentIOTest::failedLoadLeavesEverythingAsItWas_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");  // %1: the full path
    // clang-format off
    QTest::newRow("missing file") << "missing.txt" << "Cannot open file %1";
    QTest::newRow("folder that is a file") << "file.txt/inner.txt" << "Cannot open file %1";
    QTest::newRow("a folder") << "folder" << "Cannot open file %1";
    QTest::newRow("conversion fails") << QStringLiteral("data.") + kBroken << "Failed to Load Stream";
    // clang-format on
}

void DocumentIOTest::failedLoadLeavesEverythingAsItWas()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    writeBytes(path("file.txt"), "x");
    writeBytes(path(QStringLiteral("data.") + kBroken), "x");
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));

    DocumentControl control;
    const TextFileFormat format{TextEncoding::Windows1252, false, LineEnd::CrLf};
    DocumentIO::setTextFileFormat(control, format);
    control.replaceSelection(QStringLiteral("work\r\nin progress"));
    control.setReadOnly(true);

    const QString error = errorOf([&] { DocumentIO::loadFromFile(control, path(name)); });
    QCOMPARE(error, QString(message).replace(QStringLiteral("%1"), path(name)));
    QCOMPARE(control.text(), QStringLiteral("work\r\nin progress"));
    QVERIFY(control.isModified());
    QVERIFY(control.canUndo());
    QVERIFY(control.isReadOnly());
    QVERIFY(DocumentIO::textFileFormat(control) == format);
}

void DocumentIOTest::discardedReadReportsTheSameErrors()
{
    writeBytes(path("fine.exe"), QByteArray(5000, '\x90'));
    DocumentIO::readDiscarded(path("fine.exe"));
    QCOMPARE(errorOf([&] { DocumentIO::readDiscarded(path("gone.exe")); }),
             QStringLiteral("Cannot open file %1").arg(path("gone.exe")));
    // The hex preparation tells this one apart from the other errors.
    bool typed = false;
    try {
        DocumentIO::readDiscarded(path("gone.exe"));
    } catch (const CannotOpenFileError&) {
        typed = true;
    }
    QVERIFY(typed);
    writeBytes(path("x.") + kBroken, "x");
    QCOMPARE(errorOf([&] { DocumentIO::readDiscarded(path("x.") + kBroken); }),
             QStringLiteral("Failed to Load Stream"));
}

void DocumentIOTest::failedSaveLeavesTheOldFileAndTheState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("folder that is a file") << "file.txt/new.txt" << "Cannot create file %1";
    QTest::newRow("missing folder") << "nowhere/new.txt" << "Cannot create file %1";
    QTest::newRow("a folder") << "folder" << "Cannot create file %1";
    QTest::newRow("conversion writes short") << QStringLiteral("old.") + kBroken << "Failed to Save Stream";
    // clang-format on
}

void DocumentIOTest::failedSaveLeavesTheOldFileAndTheState()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    writeBytes(path("file.txt"), "old bytes");
    writeBytes(path(QStringLiteral("old.") + kBroken), "old bytes");
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    DocumentControl control;
    // A successful save would switch this file to UTF-8.
    const TextFileFormat format{TextEncoding::Windows1252, false, LineEnd::CrLf};
    DocumentIO::setTextFileFormat(control, format);
    control.replaceSelection(QString::fromUtf8("Ω ") + QString(100000, u'y'));

    const QString error = errorOf([&] { DocumentIO::saveToFile(control, path(name)); });
    QCOMPARE(error, QString(message).replace(QStringLiteral("%1"), path(name)));
    QVERIFY(control.isModified());
    QVERIFY(DocumentIO::textFileFormat(control) == format);
    QCOMPARE(readBytes(path("file.txt")), QByteArray("old bytes"));
    QCOMPARE(readBytes(path(QStringLiteral("old.") + kBroken)), QByteArray("old bytes"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void DocumentIOTest::nonRegularFilesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("target");  // a name in the test folder, or an absolute path
    // clang-format off
    QTest::newRow("fifo") << "pipe";
    QTest::newRow("fifo named .rtf") << "pipe.rtf";
    QTest::newRow("/dev/null") << "/dev/null";
    QTest::newRow("/dev/full") << "/dev/full";
    QTest::newRow("/dev/zero") << "/dev/zero";
    // clang-format on
}

void DocumentIOTest::nonRegularFilesAreRefusedAtOnce()
{
    QFETCH(QString, target);
    const QString file = QDir::isAbsolutePath(target) ? target : path(target);
    if (!QDir::isAbsolutePath(target))
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
    QVERIFY(!S_ISREG(before.st_mode));

    // Should an open wait on the FIFO, the guard opens its other end after a
    // while, so that the wait ends and shows as a failure instead of a hang.
    TestSupport::FifoGuard guard(S_ISFIFO(before.st_mode) ? file : QString());

    DocumentControl control;
    const TextFileFormat format{TextEncoding::Windows1252, false, LineEnd::CrLf};
    DocumentIO::setTextFileFormat(control, format);
    control.replaceSelection(QStringLiteral("kept"));
    QCOMPARE(errorOf([&] { DocumentIO::loadFromFile(control, file); }),
             QStringLiteral("Cannot open file %1").arg(file));
    QCOMPARE(errorOf([&] { DocumentIO::readDiscarded(file); }), QStringLiteral("Cannot open file %1").arg(file));
    QCOMPARE(errorOf([&] { DocumentIO::saveToFile(control, file); }),
             QStringLiteral("Cannot create file %1").arg(file));
    QVERIFY2(!guard.stop(), "an open waited on the FIFO");

    QCOMPARE(control.text(), QStringLiteral("kept"));
    QVERIFY(control.isModified());
    QVERIFY(DocumentIO::textFileFormat(control) == format);
    // Never replaced by a renamed file.
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QDir::isAbsolutePath(target) ? QStringList() : QStringList{target});
}

void DocumentIOTest::fileInAFolderThatRefusesNewFilesIsWrittenInPlace()
{
    // The folder takes no new entry, so no temporary file can go beside the
    // target; the target itself is writable.
    const QByteArray child = qgetenv("TESSALY_IN_PLACE_TARGET");
    if (!child.isEmpty()) {
        DocumentControl control;
        const QString error = errorOf([&] {
            DocumentIO::loadFromFile(control, QString::fromLocal8Bit(child));
            control.setSelection(control.textLength(), control.textLength());
            control.replaceSelection(QStringLiteral(" and more"));
            DocumentIO::saveToFile(control, QString::fromLocal8Bit(child));
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        return;
    }
    LockedFolder locked(m_dir->path(), "old words\n");
    if (locked.asRoot && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("running as root without setpriv: no user for whom the folder is locked");
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    locked.startChild(process, "fileInAFolderThatRefusesNewFilesIsWrittenInPlace", "TESSALY_IN_PLACE_TARGET");
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(readBytes(locked.target), QByteArray("old words\n and more"));
    QCOMPARE(QDir(locked.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"notes.txt"});
    // The copy of the old words went once the new ones were in.
    QCOMPARE(locked.keptEntries(), QStringList());
}

void DocumentIOTest::killedInPlaceSavesLeaveTheOldOrTheNewFile()
{
    // 7.2 MB of old text is saved over with as much new text, and the saving
    // program is killed at a random moment of the save, 20 times. Each time
    // the file holds the old or the new text whole, or a kept copy of the
    // old one is found at the next start and put back.
    const QByteArray oldText = (QByteArray(71, 'o') + '\n').repeated(100'000);
    const QByteArray newText = (QByteArray(71, 'N') + '\n').repeated(100'000);
    const QByteArray child = qgetenv("TESSALY_KILLED_SAVE_TARGET");
    if (!child.isEmpty()) {
        DocumentControl control;
        control.setText(QString::fromLatin1(newText));
        std::fputs("saving now\n", stdout);
        std::fflush(stdout);
        DocumentIO::saveToFile(control, QString::fromLocal8Bit(child));
        return;
    }
    LockedFolder locked(m_dir->path(), oldText);
    if (locked.asRoot && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("running as root without setpriv: no user for whom the folder is locked");

    // One save to its end sets the span the kills fall into.
    auto startSave = [&](QProcess& process) {
        locked.startChild(process, "killedInPlaceSavesLeaveTheOldOrTheNewFile", "TESSALY_KILLED_SAVE_TARGET");
        QVERIFY(process.waitForStarted());
        QByteArray said;
        while (!said.contains("saving now")) {
            QVERIFY2(process.waitForReadyRead(60000), "the child never began to save");
            said += process.readAllStandardOutput();
        }
    };
    qint64 span = 0;
    {
        QProcess process;
        QElapsedTimer clock;
        startSave(process);
        clock.start();
        QVERIFY(process.waitForFinished(60000));
        span = std::max<qint64>(clock.elapsed(), 20);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(readBytes(locked.target), newText);
    }

    // Half of the kills fall anywhere in the save. The writing of the file
    // itself is a small part of it, so the other half wait until the file's
    // first bytes change and fall within the next half millisecond.
    auto touched = [&] {
        QFile file(locked.target);
        return !file.open(QIODevice::ReadOnly) || file.size() != oldText.size() || file.read(8) != "oooooooo";
    };
    int oldWhole = 0, newWhole = 0, putBack = 0;
    for (int round = 0; round < 20; ++round) {
        writeBytes(locked.target, oldText);
        QProcess process;
        startSave(process);
        if (round % 2 == 0) {
            QTest::qSleep(int(QRandomGenerator::global()->bounded(span + span / 4)));
        } else {
            QElapsedTimer waiting;
            waiting.start();
            while (!touched() && process.state() == QProcess::Running && waiting.elapsed() < 60000) {
            }
            ::usleep(useconds_t(QRandomGenerator::global()->bounded(500)));
        }
        ::kill(pid_t(process.processId()), SIGKILL);
        QVERIFY(process.waitForFinished(60000));

        const QByteArray after = readBytes(locked.target);
        const std::vector<InPlaceSave::Leftover> leftovers = InPlaceSave::leftovers();
        if (after == oldText || after == newText) {
            ++(after == oldText ? oldWhole : newWhole);
            QCOMPARE(leftovers.size(), size_t(0));
        } else {
            QCOMPARE(leftovers.size(), size_t(1));
            QCOMPARE(leftovers[0].file, locked.target);
            InPlaceSave::restore(leftovers[0]);
            QCOMPARE(readBytes(locked.target), oldText);
            ++putBack;
        }
        QCOMPARE(locked.keptEntries(), QStringList());
    }
    qInfo("20 kills within %lld ms: old text whole %d, new text whole %d, cut short and put back %d", span, oldWhole,
          newWhole, putBack);
}

void DocumentIOTest::diskFullDuringSaveLeavesTheOldFile()
{
    // A file size limit makes writes fail part of the way, as a full disk does.
    writeBytes(path("notes.txt"), "the old notes\n");
    DocumentControl control;
    control.replaceSelection(QString(1'000'000, u'z'));

    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString error = errorOf([&] { DocumentIO::saveToFile(control, path("notes.txt")); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(error, QStringLiteral("Failed to Save Stream"));
    QCOMPARE(readBytes(path("notes.txt")), QByteArray("the old notes\n"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"notes.txt"});
    QVERIFY(control.isModified());
}

void DocumentIOTest::saveKeepsThePermissionsOfTheFileItReplaces()
{
    const auto unusual = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther;
    writeBytes(path("kept.txt"), "old");
    QVERIFY(QFile::setPermissions(path("kept.txt"), unusual));

    DocumentControl control;
    control.replaceSelection(QStringLiteral("new"));
    DocumentIO::saveToFile(control, path("kept.txt"));
    QCOMPARE(readBytes(path("kept.txt")), QByteArray("new"));
    QCOMPARE(QFile::permissions(path("kept.txt")) & 0x7077, unusual & 0x7077);
}

QTEST_MAIN(DocumentIOTest)
#include "DocumentIOTest.moc"
