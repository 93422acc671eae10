#include "accessories/TextFileLoader.h"

#include "platform/document/text/Text.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Encoding { Unmarked, Utf8, Utf16Le, Utf16Be };

Encoding markOf(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Encoding::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        return Encoding::Utf16Le;
    if (bytes.startsWith("\xFE\xFF"))
        return Encoding::Utf16Be;
    return Encoding::Unmarked;
}

// A part ends after its last line end when that lies this near its end;
// otherwise a long line is cut rather than most of the part dropped.
constexpr qsizetype LineSearch = 64 * 1024;

// Where a part of `bytes` may end: after a line end near its end, else at the
// end of its last whole character.
qsizetype cutPoint(const QByteArray& bytes, Encoding encoding)
{
    if (encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be) {
        const bool little = encoding == Encoding::Utf16Le;
        qsizetype end = bytes.size() & ~qsizetype(1);
        const auto unit = [&](qsizetype at) {
            const auto lo = static_cast<unsigned char>(bytes[little ? at : at + 1]);
            const auto hi = static_cast<unsigned char>(bytes[little ? at + 1 : at]);
            return char16_t(hi << 8 | lo);
        };
        for (qsizetype at = end - 2; at >= std::max<qsizetype>(2, end - LineSearch); at -= 2) {
            if (unit(at) == u'\n')
                return at + 2;
        }
        if (end >= 2 && QChar::isHighSurrogate(unit(end - 2)))
            end -= 2;
        return end;
    }
    const qsizetype lineEnd = bytes.lastIndexOf('\n');
    if (lineEnd >= 0 && lineEnd >= bytes.size() - LineSearch)
        return lineEnd + 1;
    // Back over the continuation bytes of a UTF-8 character cut short.
    qsizetype end = bytes.size();
    qsizetype lead = end;
    while (lead > 0 && end - lead < 4 && (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead > 0) {
        const auto first = static_cast<unsigned char>(bytes[lead - 1]);
        const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (first >= 0xC0 && end - (lead - 1) < length)
            end = lead - 1;
    }
    return end;
}

QString megabytes(qint64 bytes)
{
    const double value = double(bytes) / (1024.0 * 1024.0);
    return value >= 10 ? QString::number(qRound64(value)) : QString::number(value, 'f', 1);
}

}  // namespace

QString decodeTextFileBytes(const QByteArray& bytes)
{
    QString text;
    switch (markOf(bytes)) {
    case Encoding::Utf16Le: text = QStringDecoder(QStringConverter::Utf16LE)(QByteArrayView(bytes).sliced(2)); break;
    case Encoding::Utf16Be: text = QStringDecoder(QStringConverter::Utf16BE)(QByteArrayView(bytes).sliced(2)); break;
    case Encoding::Utf8:
    case Encoding::Unmarked: {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError())
            text = Text::decodedWindows1252<QString>(markOf(bytes) == Encoding::Utf8 ? bytes.sliced(3) : bytes);
        else if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        break;
    }
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

std::optional<TextFileContents> loadTextFile(const QByteArray& nativePath, qint64 bound)
{
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // One byte past the bound tells a file that grew since it was looked at.
    const qint64 wanted = std::min<qint64>(info.st_size, bound) + 1;
    QByteArray bytes(wanted, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + size, size_t(bytes.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        size += got;
    }
    ::close(fd);
    bytes.truncate(size);

    TextFileContents contents;
    contents.fileSize = std::max<qint64>(info.st_size, size);
    if (size > bound) {
        bytes.truncate(bound);
        bytes.truncate(cutPoint(bytes, markOf(bytes)));
        contents.fileSize = std::max<qint64>(contents.fileSize, bound + 1);
    }
    contents.bytesShown = bytes.size();
    contents.text = decodeTextFileBytes(bytes);
    return contents;
}

QString partNote(const TextFileContents& contents)
{
    return QStringLiteral("first %1 MB of %2 MB shown")
        .arg(megabytes(contents.bytesShown), megabytes(contents.fileSize));
}
