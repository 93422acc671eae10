// dBASE III to V, FoxPro and Visual FoxPro tables, read by our own code from
// the formats' descriptions: the header, the field descriptors, the records,
// and the memos of the .DBT or .FPT file beside the table. Every offset and
// length comes from the file, so each is checked before it is used.

#include "platform/fileformats/TableFiles.h"
#include "platform/fileformats/TableIo.h"
#include "platform/fileformats/TableText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <cstring>
#include <limits>

namespace TableFiles {

namespace {

using Io::le16;
using Io::le32;

// How a field's bytes turn into its value.
enum class Decoding {
    Text,
    VarChar,  // text whose length may be in its last byte
    Number,   // digits as text
    Date,
    Logical,
    Memo,
    BlobMemo,
    PictureMemo,
    Integer,
    Double,
    Currency,
    DateTime,
    Binary,
};

struct DbaseField {
    QString name;
    char type = 'C';
    qint64 offset = 0;  // in the record, whose first byte is the deletion flag
    qint64 length = 0;
    int decimals = 0;
    Decoding decoding = Decoding::Text;
    FieldKind kind = FieldKind::Text;
    bool hidden = false;
    int nullBit = -1;    // set in the null flags when the value is null
    int lengthBit = -1;  // set when a variable field is shorter than its width
};

struct DbaseLayout {
    quint8 version = 0;
    quint8 languageDriver = 0;
    qint64 records = 0;
    qint64 headerLength = 0;
    qint64 recordLength = 0;
    QList<DbaseField> fields;  // hidden ones included
    qint64 nullFlagsOffset = -1;
    qint64 nullFlagsLength = 0;
};

bool knownVersion(quint8 version)
{
    switch (version) {
    case 0x02:  // FoxBASE
    case 0x03:  // dBASE III to V, FoxPro, without memos
    case 0x04:
    case 0x05:
    case 0x30:  // Visual FoxPro
    case 0x31:  // ... with an autoincrementing field
    case 0x32:  // ... with variable fields or blobs
    case 0x43:
    case 0x63:
    case 0x7B:
    case 0x83:  // dBASE III with memos
    case 0x8B:  // dBASE IV with memos
    case 0x8E:
    case 0xCB:
    case 0xF5:  // FoxPro 2 with memos
    case 0xFB: return true;
    default: return false;
    }
}

bool isVisualFoxPro(quint8 version)
{
    return version == 0x30 || version == 0x31 || version == 0x32;
}

MemoLayout memoLayoutFor(quint8 version)
{
    if (isVisualFoxPro(version) || version == 0xF5)
        return MemoLayout::FoxPro;
    if (version == 0x7B || version == 0x8B || version == 0x8E || version == 0xCB)
        return MemoLayout::DbaseIV;
    return MemoLayout::DbaseIII;
}

// A memo pointer is ten digits, or in Visual FoxPro four binary bytes; a
// field of another width holds digits too.
bool memoPointerWidth(qint64 length)
{
    return length > 0;
}

void classify(DbaseField& field, bool visualFoxPro)
{
    const auto as = [&field](Decoding decoding, FieldKind kind) {
        field.decoding = decoding;
        field.kind = kind;
    };
    switch (field.type) {
    case 'C': as(Decoding::Text, FieldKind::Text); break;
    case 'V': as(Decoding::VarChar, FieldKind::Text); break;
    case 'N':
    case 'F': as(Decoding::Number, FieldKind::Number); break;
    case 'D':
        if (field.length == 8)
            as(Decoding::Date, FieldKind::Date);
        break;
    case 'L':
        if (field.length == 1)
            as(Decoding::Logical, FieldKind::Logical);
        break;
    case 'M':
        if (memoPointerWidth(field.length))
            as(Decoding::Memo, FieldKind::Memo);
        break;
    case 'B':  // a double in Visual FoxPro, a binary memo in dBASE
        if (visualFoxPro && field.length == 8)
            as(Decoding::Double, FieldKind::Number);
        else if (memoPointerWidth(field.length))
            as(Decoding::BlobMemo, FieldKind::Binary);
        break;
    case 'G':
    case 'W':
        if (memoPointerWidth(field.length))
            as(Decoding::BlobMemo, FieldKind::Binary);
        break;
    case 'P':
        if (memoPointerWidth(field.length))
            as(Decoding::PictureMemo, FieldKind::Binary);
        break;
    case 'I':
        if (field.length == 4)
            as(Decoding::Integer, FieldKind::Number);
        break;
    case 'Y':
        if (field.length == 8)
            as(Decoding::Currency, FieldKind::Number);
        break;
    case 'T':
        if (field.length == 8)
            as(Decoding::DateTime, FieldKind::Timestamp);
        break;
    case 'Q':
    case '0': as(Decoding::Binary, FieldKind::Binary); break;
    default: break;  // a type of no known meaning: its bytes as text
    }
}

// The header and field descriptors, checked against each other and against
// the file's size: all records must lie inside the file, and the fields must
// fill a record exactly.
std::optional<DbaseLayout> dbaseLayout(const Io::Source& file, TextDecoder& names)
{
    const std::optional<QByteArray> head = file.bytesAt(0, 32);
    if (!head)
        return std::nullopt;
    DbaseLayout layout;
    layout.version = static_cast<quint8>(head->at(0));
    layout.languageDriver = static_cast<quint8>(head->at(29));
    layout.records = le32(head->constData() + 4);
    layout.headerLength = le16(head->constData() + 8);
    layout.recordLength = le16(head->constData() + 10);
    if (!knownVersion(layout.version) || layout.headerLength < 32 + 32 + 1 || layout.recordLength < 2)
        return std::nullopt;
    const std::optional<qint64> end = Io::offsetOf(layout.headerLength, layout.records, layout.recordLength);
    if (!end || *end > file.size())
        return std::nullopt;
    const std::optional<QByteArray> descriptors = file.bytesAt(32, layout.headerLength - 32);
    if (!descriptors)
        return std::nullopt;

    // Character fields of FoxPro and Clipper hold the high byte of their width
    // in the byte of the decimal count; other programs leave that byte zero, or
    // write a count there that means nothing. The reading of the two that adds
    // up to the record's length is the table's.
    struct Descriptor {
        const char* bytes;
        qint64 shortWidth;
        qint64 longWidth;
    };
    QList<Descriptor> raw;
    for (qsizetype at = 0; at + 32 <= descriptors->size() && descriptors->at(at) != '\r'; at += 32) {
        const char* d = descriptors->constData() + at;
        const qint64 width = static_cast<quint8>(d[16]);
        raw << Descriptor{d, width, d[11] == 'C' ? width + 256 * static_cast<quint8>(d[17]) : width};
    }
    if (raw.isEmpty())
        return std::nullopt;
    qint64 shortTotal = 1;  // the deletion flag
    qint64 longTotal = 1;
    for (const Descriptor& d : raw) {
        shortTotal += d.shortWidth;
        longTotal += d.longWidth;
    }
    const bool longWidths = longTotal == layout.recordLength;
    if (!longWidths && shortTotal != layout.recordLength)
        return std::nullopt;

    const bool visualFoxPro = isVisualFoxPro(layout.version);
    qint64 offset = 1;
    for (const Descriptor& d : raw) {
        DbaseField field;
        field.name = names.decode(d.bytes, qsizetype(strnlen(d.bytes, 11))).trimmed();
        field.type = d.bytes[11];
        field.offset = offset;
        field.length = longWidths ? d.longWidth : d.shortWidth;
        field.decimals = field.type == 'C' ? 0 : static_cast<quint8>(d.bytes[17]);
        offset += field.length;
        if (field.length <= 0)
            return std::nullopt;
        classify(field, visualFoxPro);
        const auto flags = static_cast<quint8>(d.bytes[18]);
        // Visual FoxPro hides its system fields; the first of them of type
        // "0" holds the null flags.
        field.hidden = field.type == '0' || (visualFoxPro && (flags & 0x01));
        if (field.type == '0' && layout.nullFlagsOffset < 0) {
            layout.nullFlagsOffset = field.offset;
            layout.nullFlagsLength = field.length;
        }
        // A null-capable field has a bit in the null flags, a variable one a
        // bit of its own before that.
        if (visualFoxPro && !field.hidden) {
            field.lengthBit = (field.type == 'V' || field.type == 'Q') ? 0 : -1;
            field.nullBit = (flags & 0x02) ? 0 : -1;
        }
        layout.fields << field;
    }
    int bit = 0;
    for (DbaseField& field : layout.fields) {
        for (int* assigned : {&field.lengthBit, &field.nullBit}) {
            if (*assigned < 0)
                continue;
            *assigned = bit < layout.nullFlagsLength * 8 ? bit : -1;
            ++bit;
        }
    }
    return layout;
}

// A memo's bytes, and whether they were cut at MaxMemoBytes.
struct MemoBytes {
    QByteArray bytes;
    bool cut = false;
};

std::optional<qint64> memoBlockSize(const Io::Source& memos, MemoLayout layout)
{
    switch (layout) {
    case MemoLayout::DbaseIII: return 512;
    case MemoLayout::DbaseIV: {
        const std::optional<QByteArray> head = memos.bytesAt(0, 22);
        const qint64 declared = head ? le16(head->constData() + 20) : 0;
        return declared >= 64 ? declared : 512;
    }
    case MemoLayout::FoxPro: {
        const std::optional<QByteArray> head = memos.bytesAt(0, 8);
        if (!head)
            return std::nullopt;
        const qint64 declared = Io::be16(head->constData() + 6);
        if (declared < 1)
            return std::nullopt;
        return declared;
    }
    }
    return std::nullopt;
}

std::optional<MemoBytes> lengthPrefixedMemo(const Io::Source& memos, qint64 start, qint64 length)
{
    if (length < 0 || !Io::fits(start, length, memos.size()))
        return std::nullopt;
    const qint64 taken = std::min(length, MaxMemoBytes);
    std::optional<QByteArray> bytes = memos.bytesAt(start, taken);
    if (!bytes)
        return std::nullopt;
    return MemoBytes{std::move(*bytes), taken < length};
}

std::optional<MemoBytes> readMemo(const Io::Source& memos, MemoLayout layout, qint64 block)
{
    const std::optional<qint64> blockSize = memoBlockSize(memos, layout);
    if (!blockSize || block <= 0)
        return std::nullopt;
    const std::optional<qint64> start = Io::offsetOf(0, block, *blockSize);
    if (!start || *start >= memos.size())
        return std::nullopt;
    if (layout == MemoLayout::FoxPro) {
        const std::optional<QByteArray> head = memos.bytesAt(*start, 8);
        if (!head)
            return std::nullopt;
        return lengthPrefixedMemo(memos, *start + 8, Io::be32(head->constData() + 4));
    }
    if (layout == MemoLayout::DbaseIV) {
        const std::optional<QByteArray> head = memos.bytesAt(*start, 8);
        if (head && head->startsWith(QByteArray("\xFF\xFF\x08\x00", 4)))
            return lengthPrefixedMemo(memos, *start + 8, qint64(le32(head->constData() + 4)) - 8);
    }
    // A dBASE III memo runs to its end mark.
    MemoBytes memo;
    for (qint64 at = *start; at < memos.size();) {
        const qint64 chunk = std::min<qint64>(4096, memos.size() - at);
        const std::optional<QByteArray> bytes = memos.bytesAt(at, chunk);
        if (!bytes)
            return std::nullopt;
        const qsizetype mark = bytes->indexOf('\x1A');
        memo.bytes += mark < 0 ? *bytes : bytes->left(mark);
        if (memo.bytes.size() > MaxMemoBytes) {
            memo.bytes.truncate(MaxMemoBytes);
            memo.cut = true;
            break;
        }
        if (mark >= 0)
            break;
        at += chunk;
    }
    return memo;
}

// The memo block a record's pointer names: digits, blank when there is none,
// or four binary bytes; 0 for none, nothing for a pointer that is not one (or
// names a block past any file).
std::optional<qint64> memoBlock(const char* bytes, qint64 length)
{
    if (length == 4)
        return le32(bytes);
    qint64 block = 0;
    bool digits = false;
    for (qint64 i = 0; i < length; ++i) {
        const char c = bytes[i];
        if (c == ' ' || c == '\0') {
            if (digits)
                break;
            continue;
        }
        if (c < '0' || c > '9' || block > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::nullopt;
        digits = true;
        block = block * 10 + (c - '0');
    }
    return block;
}

QByteArray trimmedRight(const char* bytes, qint64 length)
{
    while (length > 0 && (bytes[length - 1] == ' ' || bytes[length - 1] == '\0'))
        --length;
    return QByteArray(bytes, length);
}

QString currencyText(qint64 tenThousandths)
{
    const bool negative = tenThousandths < 0;
    const quint64 magnitude = negative ? 0 - quint64(tenThousandths) : quint64(tenThousandths);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 10000) + u'.' +
           QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

int declaredWidth(const DbaseField& field)
{
    switch (field.decoding) {
    case Decoding::Text:
    case Decoding::VarChar:
    case Decoding::Number: return int(field.length);
    case Decoding::Integer: return 11;
    case Decoding::Currency:
    case Decoding::Double: return 20;
    default: return 0;
    }
}

class DbaseReader final : public TableReader {
public:
    DbaseReader(std::unique_ptr<Io::FileSource> file, DbaseLayout layout, QByteArray codePage)
        : m_file(std::move(file)), m_layout(std::move(layout)), m_decoder(codePage)
    {
        for (const DbaseField& field : m_layout.fields) {
            if (!field.hidden)
                m_fields << Field{field.name, field.kind, declaredWidth(field)};
        }
        m_recordsInFile = m_layout.records;
        m_chunkRecords = std::max<qint64>(1, 65536 / m_layout.recordLength);
    }

    void openMemos(const QString& path)
    {
        const bool needsMemos = std::any_of(m_layout.fields.cbegin(), m_layout.fields.cend(), [](const DbaseField& f) {
            return f.decoding == Decoding::Memo || f.decoding == Decoding::BlobMemo ||
                   f.decoding == Decoding::PictureMemo;
        });
        if (!needsMemos)
            return;
        m_memoLayout = memoLayoutFor(m_layout.version);
        const QString extension = m_memoLayout == MemoLayout::FoxPro ? QStringLiteral(".fpt") : QStringLiteral(".dbt");
        const QString memoPath = Io::companionFile(path, extension);
        if (!memoPath.isEmpty())
            m_memos = Io::FileSource::open(memoPath);
        if (!m_memos)
            m_missingMemoFile = memoPath.isEmpty() ? Io::expectedCompanion(path, extension) : memoPath;
    }

    Step step(Record& record) override
    {
        if (m_recordsRead >= m_layout.records)
            return Step::End;
        const char* bytes = recordBytes(m_recordsRead);
        if (!bytes) {
            m_failed = true;
            return Step::End;
        }
        ++m_recordsRead;
        if (bytes[0] == '*')
            return Step::Skipped;
        record.clear();
        record.reserve(m_fields.size());
        for (const DbaseField& field : m_layout.fields) {
            if (!field.hidden)
                record << value(field, bytes);
        }
        return Step::Live;
    }

private:
    const char* recordBytes(qint64 index)
    {
        if (index < m_chunkFirst || index >= m_chunkFirst + m_chunkCount) {
            const qint64 count = std::min(m_chunkRecords, m_layout.records - index);
            const std::optional<qint64> at = Io::offsetOf(m_layout.headerLength, index, m_layout.recordLength);
            std::optional<QByteArray> chunk = at ? m_file->bytesAt(*at, count * m_layout.recordLength) : std::nullopt;
            if (!chunk)
                return nullptr;
            m_chunk = std::move(*chunk);
            m_chunkFirst = index;
            m_chunkCount = count;
        }
        return m_chunk.constData() + (index - m_chunkFirst) * m_layout.recordLength;
    }

    bool flagSet(const char* record, int bit) const
    {
        if (bit < 0 || m_layout.nullFlagsOffset < 0)
            return false;
        return (static_cast<quint8>(record[m_layout.nullFlagsOffset + bit / 8]) >> (bit % 8)) & 1;
    }

    QVariant value(const DbaseField& field, const char* record)
    {
        if (flagSet(record, field.nullBit))
            return {};
        const char* bytes = record + field.offset;
        switch (field.decoding) {
        case Decoding::Text: {
            const QByteArray text = trimmedRight(bytes, field.length);
            return text.isEmpty() ? QVariant() : QVariant(m_decoder.decode(text));
        }
        case Decoding::VarChar: {
            qint64 length = field.length;
            if (flagSet(record, field.lengthBit))
                length = std::min<qint64>(static_cast<quint8>(bytes[field.length - 1]), field.length - 1);
            else if (field.lengthBit < 0)
                return QVariant(m_decoder.decode(trimmedRight(bytes, field.length)));
            return length == 0 ? QVariant() : QVariant(m_decoder.decode(bytes, length));
        }
        case Decoding::Number: {
            const QByteArray digits = QByteArray(bytes, field.length).trimmed();
            return digits.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(digits));
        }
        case Decoding::Date: {
            const QDate date = QDate::fromString(QString::fromLatin1(bytes, 8), QStringLiteral("yyyyMMdd"));
            return date.isValid() ? QVariant(date) : QVariant();
        }
        case Decoding::Logical:
            switch (bytes[0]) {
            case 'T':
            case 't':
            case 'Y':
            case 'y': return true;
            case 'F':
            case 'f':
            case 'N':
            case 'n': return false;
            default: return {};  // "?" or blank: not set
            }
        case Decoding::Memo: return memoText(bytes, field.length);
        case Decoding::BlobMemo:
        case Decoding::PictureMemo: {
            // Shown by their kind, unless the memo file says they are empty.
            const std::optional<qint64> block = memoBlock(bytes, field.length);
            if (!block || *block == 0)
                return {};
            if (m_memos) {
                const std::optional<MemoBytes> memo = readMemo(*m_memos, m_memoLayout, *block);
                if (!memo || memo->bytes.isEmpty())
                    return {};
            }
            return field.decoding == Decoding::PictureMemo ? QStringLiteral("(Graphic)") : QStringLiteral("(Blob)");
        }
        case Decoding::Integer: return QString::number(qint32(le32(bytes)));
        case Decoding::Double: {
            double number = 0;
            const quint64 bits = Io::le64(bytes);
            std::memcpy(&number, &bits, sizeof number);
            if (!std::isfinite(number))
                return {};
            return field.decimals > 0 ? QString::number(number, 'f', std::min(field.decimals, 18))
                                      : QString::number(number, 'g', 15);
        }
        case Decoding::Currency: return currencyText(qint64(Io::le64(bytes)));
        case Decoding::DateTime: {
            const qint64 day = le32(bytes);
            const qint64 msecs = le32(bytes + 4);
            const QDate date = QDate::fromJulianDay(day);
            if (day == 0 || !date.isValid() || msecs >= 86'400'000)
                return {};
            return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
        }
        case Decoding::Binary: {
            const bool empty = std::all_of(bytes, bytes + field.length, [](char c) { return c == 0; });
            return empty ? QVariant() : QVariant(QStringLiteral("(Blob)"));
        }
        }
        return {};
    }

    QVariant memoText(const char* bytes, qint64 length)
    {
        const std::optional<qint64> block = memoBlock(bytes, length);
        if (!block || *block == 0 || !m_memos)
            return {};
        const std::optional<MemoBytes> memo = readMemo(*m_memos, m_memoLayout, *block);
        if (!memo || memo->bytes.isEmpty())
            return {};
        QString text = m_decoder.decode(memo->bytes);
        if (memo->cut)
            text += u'…';
        return text;
    }

    std::unique_ptr<Io::FileSource> m_file;
    DbaseLayout m_layout;
    TextDecoder m_decoder;
    std::unique_ptr<Io::FileSource> m_memos;
    MemoLayout m_memoLayout = MemoLayout::DbaseIII;
    QByteArray m_chunk;
    qint64 m_chunkFirst = 0;
    qint64 m_chunkCount = 0;
    qint64 m_chunkRecords = 1;
};

}  // namespace

std::unique_ptr<TableReader> openDbase(const QString& path)
{
    std::unique_ptr<Io::FileSource> file = Io::FileSource::open(path);
    if (!file)
        return nullptr;
    const std::optional<QByteArray> head = file->bytesAt(0, 32);
    if (!head)
        return nullptr;
    const QByteArray codePage = dbaseCodePage(static_cast<quint8>(head->at(29)));
    TextDecoder names(codePage);
    std::optional<DbaseLayout> layout = dbaseLayout(*file, names);
    if (!layout)
        return nullptr;
    auto reader = std::make_unique<DbaseReader>(std::move(file), std::move(*layout), codePage);
    reader->openMemos(path);
    return reader;
}

std::optional<QByteArray> memoAt(const QByteArray& memoFile, MemoLayout layout, qint64 block)
{
    const std::optional<MemoBytes> memo = readMemo(Io::BytesSource(memoFile), layout, block);
    if (!memo)
        return std::nullopt;
    return memo->bytes;
}

}  // namespace TableFiles
