#include "platform/system/IniFile.h"

#include "platform/Errors.h"
#include "platform/document/text/Text.h"

// Qt
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryFile>

// C++
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

enum class Codec { Utf8, Windows1252 };

const QByteArrayView utf8Bom("\xEF\xBB\xBF");

bool isValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int trail;
        char32_t code;
        char32_t smallest;
        if ((lead & 0xE0) == 0xC0) {
            trail = 1, code = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            trail = 2, code = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            trail = 3, code = lead & 0x07, smallest = 0x10000;
        } else {
            return false;
        }
        if (end - p <= trail)
            return false;
        for (int i = 1; i <= trail; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += trail + 1;
    }
    return true;
}

Codec codecOf(QByteArrayView bytes)
{
    return isValidUtf8(bytes) ? Codec::Utf8 : Codec::Windows1252;
}

Codec otherCodec(Codec codec)
{
    return codec == Codec::Utf8 ? Codec::Windows1252 : Codec::Utf8;
}

QString decode(Codec codec, QByteArrayView bytes)
{
    if (codec == Codec::Utf8) {
        // QString::fromUtf8 would drop a U+FEFF that starts the slice (a name or a value).
        QStringDecoder utf8(QStringConverter::Utf8,
                            QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
        return utf8(bytes);
    }
    return Text::decodedWindows1252<QString>(bytes);
}

std::optional<QByteArray> encode(Codec codec, QStringView text)
{
    if (codec == Codec::Utf8)
        return text.toUtf8();
    return Text::encodedWindows1252<QByteArray>(text);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool isBlank(QChar c)
{
    return c.unicode() < 0x80 && isBlank(char(c.unicode()));
}

// One line of the file as byte offsets into it.
struct Line {
    enum Kind { Foreign, Header, Key };
    Kind kind = Foreign;
    Codec codec = Codec::Utf8;  // that of the line's own bytes, whatever the other lines hold
    bool blank = false;
    qsizetype begin = 0;
    qsizetype contentEnd = 0;  // before the line end
    qsizetype end = 0;         // after the line end; contentEnd when the file ends without one
    qsizetype nameBegin = 0;   // section name of a header, key name of a key line
    qsizetype nameEnd = 0;
    qsizetype valueBegin = 0;  // key lines: the value, blanks trimmed
    qsizetype valueEnd = 0;
    qsizetype keptEnd = 0;  // key lines: a new value replaces [keptEnd, contentEnd)
};

class Lines {
public:
    explicit Lines(QByteArrayView file) : m_file(file), m_next(file.startsWith(utf8Bom) ? utf8Bom.size() : 0) {}

    bool next(Line& line)
    {
        if (m_next >= m_file.size())
            return false;
        line = parse(m_next);
        m_next = line.end;
        return true;
    }

private:
    Line parse(qsizetype begin) const
    {
        const char* d = m_file.data();
        const qsizetype size = m_file.size();
        Line line;
        line.begin = begin;
        const void* lf = std::memchr(d + begin, '\n', size_t(size - begin));
        if (lf) {
            line.contentEnd = static_cast<const char*>(lf) - d;
            line.end = line.contentEnd + 1;
            if (line.contentEnd > begin && d[line.contentEnd - 1] == '\r')
                --line.contentEnd;
        } else {
            line.contentEnd = line.end = size;
        }
        line.codec = codecOf(m_file.sliced(begin, line.contentEnd - begin));

        qsizetype first = begin;
        qsizetype last = line.contentEnd;
        trim(first, last);
        if (first == last) {
            line.blank = true;
            return line;
        }
        if (d[first] == ';')
            return line;
        if (d[first] == '[') {
            const void* close = std::memchr(d + first + 1, ']', size_t(last - first - 1));
            if (close) {
                line.kind = Line::Header;
                line.nameBegin = first + 1;
                line.nameEnd = static_cast<const char*>(close) - d;
                trim(line.nameBegin, line.nameEnd);
            }
            return line;
        }
        const void* eq = std::memchr(d + first, '=', size_t(last - first));
        if (!eq)
            return line;
        const qsizetype equals = static_cast<const char*>(eq) - d;
        line.nameBegin = first;
        line.nameEnd = equals;
        trim(line.nameBegin, line.nameEnd);
        if (line.nameBegin == line.nameEnd)
            return line;
        line.kind = Line::Key;
        line.valueBegin = equals + 1;
        line.valueEnd = last;
        trim(line.valueBegin, line.valueEnd);
        // Keep "Name = " of "Name = 5", but not the trailing blanks of an empty "Name=  ".
        line.keptEnd = line.valueBegin < line.valueEnd ? line.valueBegin : equals + 1;
        return line;
    }

    void trim(qsizetype& first, qsizetype& last) const
    {
        while (first < last && isBlank(m_file[first]))
            ++first;
        while (last > first && isBlank(m_file[last - 1]))
            --last;
    }

    QByteArrayView m_file;
    qsizetype m_next;
};

bool sameName(Codec codec, QByteArrayView bytes, QStringView name)
{
    const bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Case folding keeps the length, so ASCII of another length cannot match.
    if (ascii && bytes.size() != name.size())
        return false;
    return QStringView(decode(codec, bytes)).compare(name, Qt::CaseInsensitive) == 0;
}

QByteArrayView slice(QByteArrayView file, qsizetype begin, qsizetype end)
{
    return file.sliced(begin, end - begin);
}

QByteArray lineEndOf(QByteArrayView file)
{
    const qsizetype lf = file.indexOf('\n');
    return (lf > 0 && file[lf - 1] == '\r') ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

bool endsOpen(QByteArrayView file)
{
    const qsizetype bom = file.startsWith(utf8Bom) ? utf8Bom.size() : 0;
    return file.size() > bom && !file.endsWith('\n');
}

QString storedForm(QStringView value)
{
    QString text = value.toString();
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const bool blankEdge = !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
    const bool quoted = text.size() >= 2 && text.front() == u'"' && text.back() == u'"';
    if (blankEdge || quoted)
        text = u'"' + text + u'"';
    return text;
}

// The bytes of a line that must read as `text`: `kept` (bytes of the line that stay) and
// then `text` minus what `kept` reads as, in the file's own encoding when the line then
// reads right, else in the other one, else the whole line anew in UTF-8, which always
// reads back as it was written.
QByteArray lineReading(QByteArrayView kept, Codec keptCodec, QStringView tail, Codec preferred)
{
    const QString text = decode(keptCodec, kept).append(tail);
    auto readsRight = [&text](const QByteArray& bytes) { return decode(codecOf(bytes), bytes) == text; };
    for (const Codec codec : {preferred, otherCodec(preferred)}) {
        if (const std::optional<QByteArray> bytes = encode(codec, tail)) {
            QByteArray line = kept.toByteArray() + *bytes;
            if (readsRight(line))
                return line;
        }
    }
    if (const std::optional<QByteArray> bytes = encode(preferred, text); bytes && readsRight(*bytes))
        return *bytes;
    return text.toUtf8();
}

QByteArray newLine(QStringView text, Codec preferred)
{
    return lineReading({}, Codec::Utf8, text, preferred);
}

}  // namespace

namespace IniText {

std::optional<QString> value(QByteArrayView file, QStringView section, QStringView key)
{
    Lines lines(file);
    Line line;
    bool inSection = false;
    while (lines.next(line)) {
        if (line.kind == Line::Header) {
            if (inSection)
                break;
            inSection = sameName(line.codec, slice(file, line.nameBegin, line.nameEnd), section);
        } else if (inSection && line.kind == Line::Key &&
                   sameName(line.codec, slice(file, line.nameBegin, line.nameEnd), key)) {
            QString text = decode(line.codec, slice(file, line.valueBegin, line.valueEnd));
            if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
                text = text.mid(1, text.size() - 2);
            return text;
        }
    }
    return std::nullopt;
}

QByteArray withValue(QByteArrayView file, QStringView section, QStringView key, QStringView value)
{
    const QString text = storedForm(value);
    // New bytes follow the file: Windows-1252 once any line of it is not UTF-8.
    const Codec preferred = codecOf(file);
    const QByteArray lineEnd = lineEndOf(file);

    Lines lines(file);
    Line line;
    bool inSection = false;
    bool sectionFound = false;
    qsizetype lastKeyEnd = 0;  // end of the section's last key line, or of its header
    while (lines.next(line)) {
        if (line.kind == Line::Header) {
            if (inSection)
                break;
            inSection = sameName(line.codec, slice(file, line.nameBegin, line.nameEnd), section);
            sectionFound = inSection;
        }
        if (!inSection)
            continue;
        if (line.kind == Line::Key && sameName(line.codec, slice(file, line.nameBegin, line.nameEnd), key)) {
            const QByteArray edited = lineReading(slice(file, line.begin, line.keptEnd), line.codec, text, preferred);
            QByteArray result;
            result.reserve(file.size() + edited.size());
            result.append(file.first(line.begin)).append(edited).append(file.sliced(line.contentEnd));
            return result;
        }
        if (line.kind != Line::Foreign)
            lastKeyEnd = line.end;
    }

    const QByteArray keyLine = newLine(key.toString() + u'=' + text, preferred) + lineEnd;
    QByteArray result;
    if (sectionFound) {
        const QByteArrayView before = file.first(lastKeyEnd);
        result.reserve(file.size() + keyLine.size() + lineEnd.size());
        result.append(before);
        if (endsOpen(before))
            result.append(lineEnd);
        result.append(keyLine).append(file.sliced(lastKeyEnd));
    } else {
        const QByteArray header = newLine(u'[' + section.toString() + u']', preferred) + lineEnd;
        result.reserve(file.size() + lineEnd.size() + header.size() + keyLine.size());
        result.append(file);
        if (endsOpen(file))
            result.append(lineEnd);
        result.append(header).append(keyLine);
    }
    return result;
}

QByteArray withoutSection(QByteArrayView file, QStringView section)
{
    QByteArray result;
    qsizetype keptFrom = 0;  // start of the run of lines still to copy
    bool inSection = false;
    Lines lines(file);
    Line line;
    while (lines.next(line)) {
        if (line.kind != Line::Header)
            continue;
        const bool matches = sameName(line.codec, slice(file, line.nameBegin, line.nameEnd), section);
        if (matches && !inSection)
            result.append(slice(file, keptFrom, line.begin));
        else if (!matches && inSection)
            keptFrom = line.begin;
        inSection = matches;
    }
    if (!inSection)
        result.append(file.sliced(keptFrom));
    return result;
}

int toInteger(QStringView text, int defaultValue)
{
    const qsizetype size = text.size();
    qsizetype i = 0;
    bool hex = false;
    if (size > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        hex = true;
        i = 2;
    } else {
        while (i < size && (text[i] == u' ' || text[i] == u'\t'))
            ++i;
        if (i < size && text[i] == u'$') {
            hex = true;
            ++i;
        }
    }
    if (hex) {
        if (i == size)
            return defaultValue;
        quint64 number = 0;
        for (; i < size; ++i) {
            const int digit = Text::hexDigitValue(char32_t(text[i].unicode()));
            if (digit < 0)
                return defaultValue;
            number = number * 16 + quint64(digit);
            if (number > 0xFFFFFFFFu)
                return defaultValue;
        }
        return static_cast<int>(static_cast<quint32>(number));
    }

    bool negative = false;
    if (i < size && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == size)
        return defaultValue;
    qint64 number = 0;
    for (; i < size; ++i) {
        const char16_t u = text[i].unicode();
        if (u < '0' || u > '9')
            return defaultValue;
        number = number * 10 + (u - '0');
        if (number > qint64(1) << 31)
            return defaultValue;
    }
    if (negative)
        number = -number;
    if (number > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(number);
}

}  // namespace IniText

namespace {

// What stands at a settings file's path.
struct FileContents {
    enum State { Missing, Regular, Unreadable, Unusable };
    State state = Missing;
    QByteArray bytes;  // of a regular file
    QString problem;   // of an unusable one: the notice's reason
};

// The settings file is only ever used from the GUI thread.
std::optional<QString> pendingNotice;
QStringList noticedPaths;

QString fullPathOf(const QString& path)
{
    return QDir::isAbsolutePath(path) ? path : QFileInfo(path).absoluteFilePath();
}

void noteUnusable(const QString& path, const QString& problem)
{
    const QString full = fullPathOf(path);
    if (noticedPaths.contains(full))
        return;
    noticedPaths << full;
    pendingNotice = QStringLiteral("The settings file %1 %2. Tessaly leaves it as it is and uses its default settings.")
                        .arg(QDir::toNativeSeparators(full), problem);
}

QString tooLarge()
{
    return QStringLiteral("is larger than %1 MB").arg(IniFile::MaxFileSize / (1024 * 1024));
}

// Reads a settings file without ever waiting on it (a FIFO with no writer) or reading more
// than the bound (a device or a file that grows while it is read).
FileContents readContents(const QString& path)
{
    FileContents contents;
    const QByteArray native = QFile::encodeName(path);
    struct stat before {};
    if (::stat(native.constData(), &before) != 0) {
        contents.state = (errno == ENOENT || errno == ENOTDIR) ? FileContents::Missing : FileContents::Unreadable;
        return contents;
    }
    // Devices and FIFOs are not even opened: opening some of them acts.
    if (!S_ISREG(before.st_mode)) {
        contents.state = FileContents::Unusable;
        contents.problem = QStringLiteral("is not a regular file");
        return contents;
    }
    if (before.st_size > IniFile::MaxFileSize) {
        contents.state = FileContents::Unusable;
        contents.problem = tooLarge();
        return contents;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        contents.state = errno == ENOENT ? FileContents::Missing : FileContents::Unreadable;
        return contents;
    }
    struct stat opened {};
    // Replaced by something else between the two looks: taken as it is now.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        contents.state = FileContents::Unusable;
        contents.problem = QStringLiteral("is not a regular file");
        return contents;
    }
    QByteArray bytes(IniFile::MaxFileSize + 1, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + size, size_t(bytes.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            contents.state = FileContents::Unreadable;
            return contents;
        }
        if (got == 0)
            break;
        size += got;
    }
    ::close(fd);
    if (size > IniFile::MaxFileSize) {
        contents.state = FileContents::Unusable;
        contents.problem = tooLarge();
        return contents;
    }
    bytes.truncate(size);
    contents.state = FileContents::Regular;
    contents.bytes = std::move(bytes);
    return contents;
}

[[noreturn]] void refuse(const QString& path)
{
    throw TessalyError(QStringLiteral("Unable to write to %1").arg(fullPathOf(path)));
}

}  // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

std::optional<QString> IniFile::Values::value(const QString& section, const QString& key) const
{
    std::optional<QString> text = IniText::value(m_bytes, section, key);
    if (text && text->size() > MaxTextLength) {
        // Never leave half of a surrogate pair at the cut.
        const bool splitsPair = text->at(MaxTextLength - 1).isHighSurrogate();
        text->truncate(splitsPair ? MaxTextLength - 1 : MaxTextLength);
    }
    return text;
}

bool IniFile::Values::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

int IniFile::Values::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const std::optional<QString> text = value(section, key);
    return text ? IniText::toInteger(*text, defaultValue) : defaultValue;
}

QString IniFile::Values::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

IniFile::Changes& IniFile::Changes::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

IniFile::Changes& IniFile::Changes::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

IniFile::Changes& IniFile::Changes::writeString(const QString& section, const QString& key, const QString& value)
{
    m_edits.push_back([=](const QByteArray& file) { return IniText::withValue(file, section, key, value); });
    return *this;
}

IniFile::Changes& IniFile::Changes::eraseSection(const QString& section)
{
    m_edits.push_back([=](const QByteArray& file) { return IniText::withoutSection(file, section); });
    return *this;
}

IniFile::Values IniFile::read() const
{
    FileContents contents = readContents(m_path);
    if (contents.state == FileContents::Unusable)
        noteUnusable(m_path, contents.problem);
    return Values(contents.state == FileContents::Regular ? std::move(contents.bytes) : QByteArray());
}

void IniFile::write(const Changes& changes)
{
    if (changes.isEmpty())
        return;
    const FileContents before = readContents(m_path);
    switch (before.state) {
    case FileContents::Unusable:
        // Left as it is, whatever it is: the user is told once.
        noteUnusable(m_path, before.problem);
        return;
    case FileContents::Unreadable:
        // A file that is there but cannot be read must not be replaced by what little we know.
        refuse(m_path);
    case FileContents::Missing:
    case FileContents::Regular: break;
    }
    QByteArray after = before.bytes;
    for (const auto& edit : changes.m_edits)
        after = edit(after);
    if (after == before.bytes && before.state == FileContents::Regular)
        return;
    if (after.isEmpty() && before.state == FileContents::Missing)
        return;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(after) != after.size() || !file.commit())
        refuse(m_path);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return read().readBool(section, key, defaultValue);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    return read().readInteger(section, key, defaultValue);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return read().readString(section, key, defaultValue);
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    write(Changes().writeBool(section, key, value));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    write(Changes().writeInteger(section, key, value));
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    write(Changes().writeString(section, key, value));
}

void IniFile::eraseSection(const QString& section)
{
    write(Changes().eraseSection(section));
}

std::optional<QString> takeSettingsFileNotice()
{
    return std::exchange(pendingNotice, std::nullopt);
}

namespace {

std::optional<QString> settingsPlace;

// Tried by creating a file, since permission bits say nothing to root.
bool canCreateFilesIn(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tessaly-probe-XXXXXX")));
    return probe.open();
}

}  // namespace

QString settingsFilePathIn(const QString& programFolder, const QString& configFolder)
{
    const QString fileName = QStringLiteral("tessaly.ini");
    if (canCreateFilesIn(programFolder))
        return QDir(programFolder).filePath(fileName);
    const QString base = configFolder.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : configFolder;
    const QString folder = QDir(base).filePath(QStringLiteral("tessaly"));
    // A failure here shows later, as the refusal of the first write.
    QDir().mkpath(folder);
    return QDir(folder).filePath(fileName);
}

QString settingsFilePath()
{
    if (!settingsPlace) {
        const QString programFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
        settingsPlace =
            settingsFilePathIn(programFolder, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    return *settingsPlace;
}

void setSettingsFilePathForTesting(const QString& path)
{
    settingsPlace = path;
}
