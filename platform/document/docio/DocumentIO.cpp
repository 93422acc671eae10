#include "platform/document/docio/DocumentIO.h"

#include "platform/document/DocumentControl.h"
#include "platform/document/docio/Conversion.h"
#include "platform/document/docio/InPlaceSave.h"
#include "platform/document/rtf/Rtf.h"
#include "platform/document/text/Text.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <typeinfo>
#include <utility>

namespace {

// The file state of one control, kept as a child object so that it lives and
// dies with the control.
class DocumentFileState : public QObject {
public:
    explicit DocumentFileState(QObject* parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("DocumentFileState"));
    }
    TextFileFormat format;
    bool rtf = false;
    FileStamp stamp;
    // The notice of a plain-text save that left something out, once per document.
    bool toldPlainText = false;
    QString plainTextNotice;
};

DocumentFileState* findState(const DocumentControl& control)
{
    return control.findChild<DocumentFileState*>(QStringLiteral("DocumentFileState"), Qt::FindDirectChildrenOnly);
}

DocumentFileState& state(DocumentControl& control)
{
    if (auto* s = findState(control))
        return *s;
    return *new DocumentFileState(&control);
}

// A file's content as converted and checked against a text limit: plain text
// decoded, RTF not yet read (it is read once, straight into the document).
struct ReadText {
    bool rich = false;
    QByteArray rtf;
    DecodedText plain;
    FileStamp stamp;  // of the file as it was read
};

// RTF spends bytes on markup, but not without end: a stream is refused past
// this many bytes per position of the text limit (256 MB for the default).
constexpr qint64 kRtfBytesPerPosition = 32;

// Opens a regular file for reading. The file is opened without blocking, so
// that a FIFO without a writer cannot hold the program, and anything but a
// regular file is refused.
void openRegularFile(QFile& file, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw CannotOpenFileError(path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw CannotOpenFileError(path);
    }
}

ReadText readFile(const QString& path, int limit)
{
    auto conversion = conversionForFile(path);
    QFile file;
    openRegularFile(file, path);

    // Plain text takes at least one editor position per three bytes (UTF-8),
    // and a byte order mark takes none, so a longer stream cannot fit: stop
    // reading it there instead of converting all of a huge file. RTF is
    // bounded further out. The plain conversion hands on the file's bytes
    // unchanged, so for it the file's size tells at once.
    const qint64 bound = 3 * qint64(limit) + 3;
    const qint64 rtfBound = kRtfBytesPerPosition * qint64(limit);
    const TConversion& chosen = *conversion;
    if (typeid(chosen) == typeid(TConversion)) {
        const qint64 size = file.size();
        if (size > rtfBound || (size > bound && !Rtf::isRtf(file.peek(5))))
            throw TextLimitError(path, limit);
    }
    auto mayExceed = [](QByteArrayView text) { return Rtf::isRtf(text); };
    ConvertedStream stream = readThroughConversion(file, *conversion, bound, mayExceed, rtfBound);

    ReadText result;
    result.stamp = fileStampOf(file.handle());
    if (Rtf::isRtf(stream.text)) {
        if (stream.exceeded)
            throw TextLimitError(path, limit);
        result.rich = true;
        result.rtf = std::move(stream.text);
        return result;
    }
    if (stream.exceeded)
        throw TextLimitError(path, limit);
    result.plain = decodePlainText(stream.text);
    if (Text::editorLength(Text::utf16(result.plain.text)) > limit)
        throw TextLimitError(path, limit);
    return result;
}

void resetEditing(DocumentControl& control)
{
    control.document()->clearUndoRedoStacks();
    control.setModified(false);
    control.setTextCursor(QTextCursor(control.document()));
}

// Puts plain text in with the default character format: the control would
// otherwise give all of it the format the caret had before.
void setPlainContent(DocumentControl& control, const QString& text)
{
    QTextCursor start(control.document());
    start.setCharFormat(QTextCharFormat());
    control.setTextCursor(start);
    control.setCurrentCharFormat(QTextCharFormat());
    control.setText(text);
}

// Puts what an RTF stream holds in, as one change from an empty document, so
// that the document is laid out lazily, as for plain text. The caret must not
// travel to the end with the insertions: moving it back would need the layout
// of everything before its old place. So it waits inside a placeholder while
// the text goes in after it, and is at the start when the placeholder goes.
void setRichContent(DocumentControl& control, const Rtf::Content& content)
{
    QTextDocument& document = *control.document();
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    document.clear();
    cursor.insertText(QStringLiteral("XY"));
    QTextCursor between(&document);
    between.setPosition(1);
    control.setTextCursor(between);
    content.insertAt(cursor);
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
}

// The text of a plain-text save: cells as lines, objects left out.
QString plainTextOf(const QTextDocument& document)
{
    QString raw = document.toRawText();
    if (raw.contains(QChar(0xFDD0)) || raw.contains(QChar(0xFDD1)) || raw.contains(QChar::ObjectReplacementCharacter)) {
        raw.replace(QChar(0xFDD0), QChar::ParagraphSeparator);
        raw.replace(QChar(0xFDD1), QChar::ParagraphSeparator);
        raw.remove(QChar::ObjectReplacementCharacter);
    }
    return raw;
}

QString noticeFor(const Rtf::RichContent& dropped)
{
    QStringList parts;
    if (dropped.formatting)
        parts << QStringLiteral("formatting");
    if (dropped.tables)
        parts << QStringLiteral("tables");
    if (dropped.pictures)
        parts << QStringLiteral("pictures");
    // "notes and links" stands for the pieces, fields and headers too.
    if (dropped.pieces)
        parts << QStringLiteral("notes and links");
    QString list = parts.takeLast();
    if (!parts.isEmpty())
        list =
            parts.join(QStringLiteral(", ")) + (dropped.pieces ? QStringLiteral(", ") : QStringLiteral(" and ")) + list;
    return QStringLiteral(
               "The document was saved as plain text, without its %1. Save it under a name "
               "ending in .rtf to keep them.")
        .arg(list);
}

void writeFile(const QString& path, TConversion& conversion, const QByteArray& bytes)
{
    // Only a regular file is replaced; a FIFO or a device is refused before
    // anything could wait on it.
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    const bool exists = ::stat(name.constData(), &st) == 0;
    if (exists ? !S_ISREG(st.st_mode) : errno != ENOENT)
        throw CannotCreateFileError(path);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        writeThroughConversion(file, conversion, bytes);
        if (!file.commit())
            throw TessalyError(QStringLiteral("Failed to Save Stream"));
        return;
    }
    // A folder that refuses the temporary file may still hold a file the user
    // may write: that one is written in place, its old content kept aside
    // until the new one is whole.
    if (!exists || ::access(name.constData(), W_OK) != 0)
        throw CannotCreateFileError(path);
    QBuffer converted;
    converted.open(QIODevice::WriteOnly);
    writeThroughConversion(converted, conversion, bytes);
    InPlaceSave::write(path, converted.data());
}

}  // namespace

CannotOpenFileError::CannotOpenFileError(const QString& path)
    : TessalyError(QStringLiteral("Cannot open file %1").arg(path))
{
}

CannotCreateFileError::CannotCreateFileError(const QString& path)
    : TessalyError(QStringLiteral("Cannot create file %1").arg(path))
{
}

TextLimitError::TextLimitError(const QString& path, int limit)
    : TessalyError(QStringLiteral("File %1 is too large for the editor, which holds at most %2 characters")
                       .arg(path, QLocale().toString(limit)))
{
}

namespace DocumentIO {

bool savesAsRtf(const QString& path)
{
    return QFileInfo(path).fileName().endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive);
}

TextFileFormat textFileFormat(const DocumentControl& control)
{
    const auto* s = findState(control);
    return s ? s->format : TextFileFormat{};
}

void setTextFileFormat(DocumentControl& control, const TextFileFormat& format)
{
    state(control).format = format;
}

void loadFromFile(DocumentControl& control, const QString& path)
{
    DocumentFileState& s = state(control);
    ReadText read = readFile(path, control.textLimit());
    if (read.rich) {
        const Rtf::Content content(read.rtf);
        if (content.editorLength() > control.textLimit())
            throw TextLimitError(path, control.textLimit());
        setRichContent(control, content);
        s.format = TextFileFormat{};
    } else {
        setPlainContent(control, read.plain.text);
        s.format = read.plain.format;
    }
    s.rtf = read.rich;
    s.stamp = read.stamp;
    s.toldPlainText = false;
    s.plainTextNotice.clear();
    resetEditing(control);
}

void readDiscarded(const QString& path)
{
    ReadText read = readFile(path, DocumentControl::DefaultTextLimit);
    if (read.rich) {
        if (Rtf::Content(read.rtf).editorLength() > DocumentControl::DefaultTextLimit)
            throw TextLimitError(path, DocumentControl::DefaultTextLimit);
    }
}

bool storedAsRtf(const DocumentControl& control)
{
    const auto* s = findState(control);
    return s && s->rtf;
}

FileStamp fileStamp(const DocumentControl& control)
{
    const auto* s = findState(control);
    return s ? s->stamp : FileStamp{};
}

void saveToFile(DocumentControl& control, const QString& path)
{
    saveToFile(control, path, savesAsRtf(path));
}

void saveToFile(DocumentControl& control, const QString& path, bool asRtf)
{
    DocumentFileState& s = state(control);
    auto conversion = conversionForFile(path);
    QByteArray bytes;
    TextFileFormat written = s.format;
    if (!asRtf) {
        // The raw text, separators and all, spares the copy with CR LF breaks.
        EncodedText encoded = encodePlainText(plainTextOf(*control.document()), s.format);
        bytes = std::move(encoded.bytes);
        written = encoded.format;
    } else {
        bytes = Rtf::write(*control.document());
    }
    writeFile(path, *conversion, bytes);
    s.format = written;
    s.rtf = asRtf;
    s.stamp = fileStampOf(path);
    if (!asRtf && !s.toldPlainText) {
        const Rtf::RichContent dropped = Rtf::richContent(*control.document());
        if (dropped.any()) {
            s.plainTextNotice = noticeFor(dropped);
            s.toldPlainText = true;
        }
    }
}

QString takePlainTextNotice(DocumentControl& control)
{
    return std::exchange(state(control).plainTextNotice, QString());
}

void newDocument(DocumentControl& control)
{
    setPlainContent(control, QString());
    DocumentFileState& s = state(control);
    s.format = TextFileFormat{};
    s.rtf = false;
    s.stamp = FileStamp{};
    s.toldPlainText = false;
    s.plainTextNotice.clear();
    resetEditing(control);
}

}  // namespace DocumentIO
