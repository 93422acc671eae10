#include "platform/docio/DocumentIO.h"

#include "platform/DocumentControl.h"
#include "platform/docio/Conversion.h"
#include "platform/rtf/Rtf.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The file state of one control, kept as a child object so that it lives and
// dies with the control.
class DocumentFileState : public QObject {
public:
    explicit DocumentFileState(QObject* parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("DocumentFileState"));
    }
    bool plainText = false;
    TextFileFormat format;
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

// Length in editor positions of a document: each paragraph break counts two.
qint64 editorLengthOf(const QTextDocument& document)
{
    return qint64(document.characterCount()) - 1 + document.blockCount() - 1;
}

// A file's content as converted, checked against a text limit, not yet put
// anywhere.
struct ReadText {
    bool rich = false;
    QByteArray rtf;
    DecodedText plain;
};

ReadText readFile(const QString& path, bool plainTextMode, int limit)
{
    auto conversion = conversionForFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CannotOpenFileError(path);

    // Plain text takes at least one editor position per three bytes (UTF-8),
    // and a byte order mark takes none, so a longer stream cannot fit: stop
    // reading it there instead of converting all of a huge file. RTF has no
    // such bound.
    const qint64 bound = 3 * qint64(limit) + 3;
    auto mayExceed = [plainTextMode](QByteArrayView text) { return !plainTextMode && Rtf::isRtf(text); };
    ConvertedStream stream = readThroughConversion(file, *conversion, bound, mayExceed);

    ReadText result;
    if (!plainTextMode && Rtf::isRtf(stream.text)) {
        QTextDocument scratch;
        Rtf::read(stream.text, scratch);
        if (editorLengthOf(scratch) > limit)
            throw TextLimitError(path, limit);
        result.rich = true;
        result.rtf = std::move(stream.text);
        return result;
    }
    if (stream.exceeded)
        throw TextLimitError(path, limit);
    result.plain = decodePlainText(stream.text);
    if (editorLengthOf(result.plain.text) > limit)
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

void writeFile(const QString& path, TConversion& conversion, const QByteArray& bytes)
{
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        // A device or a pipe cannot be replaced by a renamed temporary file.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw CannotCreateFileError(path);
        writeThroughConversion(file, conversion, bytes);
        if (!file.flush())
            throw TessalyError(QStringLiteral("Failed to Save Stream"));
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw CannotCreateFileError(path);
    writeThroughConversion(file, conversion, bytes);
    if (!file.commit())
        throw TessalyError(QStringLiteral("Failed to Save Stream"));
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

bool plainText(const DocumentControl& control)
{
    const auto* s = findState(control);
    return s && s->plainText;
}

void setPlainText(DocumentControl& control, bool on)
{
    state(control).plainText = on;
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
    ReadText read = readFile(path, s.plainText, control.textLimit());
    if (read.rich) {
        Rtf::read(read.rtf, *control.document());
        s.format = TextFileFormat{};
    } else {
        setPlainContent(control, read.plain.text);
        s.format = read.plain.format;
    }
    resetEditing(control);
}

void readDiscarded(const QString& path, bool plainText)
{
    readFile(path, plainText, DocumentControl::DefaultTextLimit);
}

void saveToFile(DocumentControl& control, const QString& path)
{
    DocumentFileState& s = state(control);
    auto conversion = conversionForFile(path);
    QByteArray bytes;
    TextFileFormat written = s.format;
    if (s.plainText) {
        // The raw text, separators and all, spares the copy with CR LF breaks.
        EncodedText encoded = encodePlainText(control.document()->toRawText(), s.format);
        bytes = std::move(encoded.bytes);
        written = encoded.format;
    } else {
        bytes = Rtf::write(*control.document());
    }
    writeFile(path, *conversion, bytes);
    s.format = written;
}

void newDocument(DocumentControl& control)
{
    setPlainContent(control, QString());
    state(control).format = TextFileFormat{};
    resetEditing(control);
}

}  // namespace DocumentIO
