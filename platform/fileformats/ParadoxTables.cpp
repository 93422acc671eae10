// Paradox tables: pxlib reads the header and the field list; the data blocks,
// the values and the memos of the .MB file beside the table are read by our
// own code, after checks of the header pxlib would trust.

#include "platform/fileformats/TableFiles.h"
#include "platform/fileformats/TableIo.h"
#include "platform/fileformats/TableText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

extern "C" {
#include <paradox.h>
}

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace TableFiles {

namespace {

using Io::le16;
using Io::le32;

// The records of one data block: where the first lies in the file, and how
// many follow it there.
struct ParadoxBlock {
    qint64 firstRecord = 0;
    qint64 records = 0;
};

struct ParadoxLayout {
    qint64 recordSize = 0;
    qint64 records = 0;          // as the header counts them
    QList<ParadoxBlock> blocks;  // in the order of the chain
};

// pxlib trusts a table's header and its chain of data blocks; some of their
// values make it read for ever, read past what it holds or crash. They are
// checked before it is handed the file, each check below with its reason.
// Nothing when the file fails one; else where its records are.
std::optional<ParadoxLayout> paradoxLayout(const Io::Source& file)
{
    const qint64 size = file.size();
    const std::optional<QByteArray> read = file.bytesAt(0, std::min<qint64>(0x60, size));
    if (!read || read->size() < 0x58)
        return std::nullopt;
    const char* head = read->constData();
    const qint64 headerSize = le16(head + 0x02);
    const qint64 blockSize = qint64(static_cast<quint8>(head[0x05])) * 1024;
    const qint64 fileBlocks = le16(head + 0x0C);
    if (headerSize < 0x58 || blockSize == 0)
        return std::nullopt;
    // A table has 1 to 255 fields, each with its type and size, a pointer and a
    // name ended by a zero byte in the header; for a count the header cannot
    // hold, the library reads names byte by byte far past the file's end, for
    // seconds (a fuzzed header counted 65,535).
    const qint64 fields = le16(head + 0x21);
    if (fields < 1 || fields > 255 || 0x58 + fields * 7 > headerSize)
        return std::nullopt;
    // The library reads every block the header counts when it opens the
    // table, each far beyond the end of a short file if the count is wrong.
    // The last block may end short of its size: programs leave off its unused
    // end, so a table may end up to a block before its nominal end.
    if (fileBlocks > 0 && headerSize + (fileBlocks - 1) * blockSize > size)
        return std::nullopt;
    // Tables are written in file versions 3 to 12; from version 5 on, the header
    // has a second part. The library reads that part's key only for the
    // versions it knows, and for others decrypts with whatever its stack held
    // (a fuzzed version 15 made it count blocks for ever).
    const int version = static_cast<quint8>(head[0x39]);
    if (version < 3 || version > 12)
        return std::nullopt;
    // An encrypted table's blocks are decrypted on the way in, chain included, so
    // the chain cannot be checked here: such tables are not shown. The key is in
    // the header, or in its second part when the first holds FF00FF00.
    quint32 key = le32(head + 0x25);
    if (key == 0xFF00FF00u && version >= 5)
        key = read->size() < 0x60 ? 1 : le32(head + 0x5C);
    if (key != 0)
        return std::nullopt;
    // The table's name follows the field types and the pointers to the field
    // names: 79 bytes (261 from version 12 on) ended by a zero byte. The
    // library copies it from a buffer of that size as a C string, on past the
    // buffer's end when the zero is missing (a fuzzed header had none).
    const qint64 nameAt = (version >= 5 ? 0x78 : 0x58) + fields * 6 + 4;
    const qint64 nameLength = version >= 12 ? 261 : 79;
    const std::optional<QByteArray> name =
        nameAt + nameLength <= headerSize ? file.bytesAt(nameAt, nameLength) : std::nullopt;
    if (!name || !name->contains('\0'))
        return std::nullopt;
    // Each block begins with the number of the next, that of the one before,
    // and the size of its records past the first: minus one record's size for
    // a block emptied by deletions, which stays in the chain. The library takes
    // that size for unsigned, counts thousands of records in an empty block,
    // and finds records through its count: it showed the deleted records of
    // such a block in place of the table's. So the records are found here, by
    // the chain, and read from the file directly. A block must not claim more
    // records than it can hold, nor records past the file's end, and the header
    // not count more records than the blocks hold. The library follows the
    // chain without looking where it leads, and one that loops keeps it
    // reading for ever: the head of each block must lie inside the file, and
    // no block may come twice.
    ParadoxLayout layout;
    layout.recordSize = le16(head + 0x00);
    layout.records = le32(head + 0x06);
    if (layout.recordSize == 0)
        return std::nullopt;
    qint64 counted = 0;
    QList<bool> seen(fileBlocks + 1, false);
    for (qint64 block = le16(head + 0x0E); block != 0;) {
        const qint64 at = headerSize + (block - 1) * blockSize;
        if (block > fileBlocks || seen[block])
            return std::nullopt;
        seen[block] = true;
        const std::optional<QByteArray> blockHead = file.bytesAt(at, 6);
        if (!blockHead)
            return std::nullopt;
        const qint64 beyondFirst = static_cast<qint16>(le16(blockHead->constData() + 4));
        qint64 records = 0;
        if (beyondFirst != -layout.recordSize) {
            if (beyondFirst < 0 || 6 + beyondFirst + layout.recordSize > blockSize)
                return std::nullopt;
            records = beyondFirst / layout.recordSize + 1;
            if (!Io::fits(at + 6, records * layout.recordSize, size))
                return std::nullopt;
        }
        layout.blocks << ParadoxBlock{at + 6, records};
        counted += records;
        block = le16(blockHead->constData());
    }
    if (layout.records > counted)
        return std::nullopt;
    return layout;
}

void quietParadoxErrors(pxdoc_t*, int, const char*, void*) {}

struct ParadoxField {
    QString name;
    int type = 0;
    qint64 offset = 0;
    qint64 length = 0;
    int decimals = 0;
};

struct ParadoxHeader {
    QList<ParadoxField> fields;
    int codePage = 0;
};

FieldKind paradoxKind(int type)
{
    switch (type) {
    case pxfShort:
    case pxfLong:
    case pxfAutoInc:
    case pxfNumber:
    case pxfCurrency:
    case pxfBCD: return FieldKind::Number;
    case pxfDate: return FieldKind::Date;
    case pxfLogical: return FieldKind::Logical;
    case pxfTime: return FieldKind::Time;
    case pxfTimestamp: return FieldKind::Timestamp;
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb: return FieldKind::Memo;
    case pxfBLOb:
    case pxfOLE:
    case pxfGraphic:
    case pxfBytes: return FieldKind::Binary;
    default: return FieldKind::Text;
    }
}

// Whether a field's length in the header is its type's: values are read from
// the record at the sizes of their types.
bool paradoxFieldSizeFits(int type, qint64 length)
{
    switch (type) {
    case pxfLogical: return length == 1;
    case pxfShort: return length == 2;
    case pxfDate:
    case pxfLong:
    case pxfAutoInc:
    case pxfTime: return length == 4;
    case pxfNumber:
    case pxfCurrency:
    case pxfTimestamp: return length == 8;
    case pxfBCD: return length == 17;
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
    case pxfBLOb:
    case pxfOLE:
    case pxfGraphic: return length >= 10;  // the leader, then the pointer into the .MB
    default: return length > 0;
    }
}

// The header and fields as pxlib reads them, from the file already checked.
std::optional<ParadoxHeader> paradoxHeader(const Io::FileSource& file, qint64 recordSize)
{
    const int fd = ::dup(file.descriptor());
    if (fd < 0)
        return std::nullopt;
    std::unique_ptr<FILE, int (*)(FILE*)> stream(::fdopen(fd, "rb"), std::fclose);
    if (!stream) {
        ::close(fd);
        return std::nullopt;
    }
    std::unique_ptr<pxdoc_t, void (*)(pxdoc_t*)> doc(PX_new2(quietParadoxErrors, nullptr, nullptr, nullptr), PX_delete);
    if (!doc || PX_open_fp(doc.get(), stream.get()) < 0)
        return std::nullopt;
    const struct Closing {
        pxdoc_t* doc;
        ~Closing() { PX_close(doc); }
    } closing{doc.get()};
    const pxhead_t* head = doc->px_head;
    if (!head || head->px_recordsize != recordSize)
        return std::nullopt;
    if (head->px_filetype != pxfFileTypIndexDB && head->px_filetype != pxfFileTypNonIndexDB)
        return std::nullopt;
    const int count = PX_get_num_fields(doc.get());
    const pxfield_t* fields = PX_get_fields(doc.get());
    if (count <= 0 || !fields)
        return std::nullopt;
    ParadoxHeader header;
    header.codePage = head->px_doscodepage;
    TextDecoder names(paradoxCodePage(header.codePage));
    qint64 offset = 0;
    for (int i = 0; i < count; ++i) {
        const pxfield_t& f = fields[i];
        if (!paradoxFieldSizeFits(f.px_ftype, f.px_flen))
            return std::nullopt;
        const char* name = f.px_fname ? f.px_fname : "";
        header.fields << ParadoxField{names.decode(name, qsizetype(std::strlen(name))), f.px_ftype, offset, f.px_flen,
                                      f.px_fdc};
        offset += f.px_flen;
    }
    if (offset > recordSize)
        return std::nullopt;
    return header;
}

// Numbers are stored big-endian with the sign bit flipped, so that all zero
// bytes are an empty value; negative doubles have all their bits flipped.
std::optional<qint64> paradoxInteger(const char* bytes, int size)
{
    quint64 raw = 0;
    bool empty = true;
    for (int i = 0; i < size; ++i) {
        raw = (raw << 8) | static_cast<quint8>(bytes[i]);
        empty = empty && bytes[i] == 0;
    }
    if (empty)
        return std::nullopt;
    const quint64 sign = quint64(1) << (size * 8 - 1);
    raw ^= sign;
    // Back to two's complement at the field's width.
    return (raw & sign) ? qint64(raw) - qint64(sign << 1) : qint64(raw);
}

std::optional<double> paradoxDouble(const char* bytes)
{
    quint64 raw = 0;
    for (int i = 0; i < 8; ++i)
        raw = (raw << 8) | static_cast<quint8>(bytes[i]);
    if (raw == 0)
        return std::nullopt;
    raw = (raw & (quint64(1) << 63)) ? raw & ~(quint64(1) << 63) : ~raw;
    double value = 0;
    std::memcpy(&value, &raw, sizeof value);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// Paradox counts days from 1 January of year 1, which is day 1.
QDate paradoxDate(qint64 days)
{
    return days > 0 ? QDate::fromJulianDay(days + 1721425) : QDate();
}

constexpr qint64 MsecsPerDay = 86'400'000;

// A timestamp holds milliseconds since the start of day 1 as a double: only
// those of the dates a QDate holds in whole milliseconds are converted.
QVariant paradoxTimestamp(double msecs)
{
    constexpr double latest = 3'652'059.0 * MsecsPerDay;  // 31 December 9999
    if (!(msecs >= MsecsPerDay && msecs < latest + MsecsPerDay))
        return {};
    const auto whole = static_cast<qint64>(msecs);
    const QDate date = paradoxDate(whole / MsecsPerDay);
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(whole % MsecsPerDay)));
}

// A BCD number: the sign in the first byte's top bit (set for positive),
// the count of decimals in its low six bits, then 32 digits, one a nibble,
// all flipped for a negative number.
QVariant paradoxBcd(const char* bytes, int decimals)
{
    const auto first = static_cast<quint8>(bytes[0]);
    if (first == 0)
        return {};
    const int stored = first & 0x3F;
    if (stored > 32 || (decimals > 0 && stored != decimals))
        return {};
    const quint8 flip = (first & 0x80) ? 0x0 : 0xF;
    QString digits;
    for (int i = 2; i < 34; ++i) {
        const quint8 byte = static_cast<quint8>(bytes[i / 2]);
        const quint8 nibble = ((i % 2) ? byte & 0x0F : byte >> 4) ^ flip;
        if (nibble > 9)
            return {};
        digits += QChar(u'0' + nibble);
    }
    QString whole = digits.left(32 - stored);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    QString text = (flip ? QStringLiteral("-") : QString()) + (whole.isEmpty() ? QStringLiteral("0") : whole);
    if (stored > 0)
        text += u'.' + digits.right(stored);
    return text;
}

// A blob's bytes, and whether they were cut at MaxMemoBytes.
struct BlobBytes {
    QByteArray bytes;
    bool cut = false;
};

// The .MB file is read in 4 KB blocks: one blob of its own (type 2), or up to
// 64 small ones (type 3) found through an index at the start of the block.
std::optional<BlobBytes> readBlob(const Io::Source* blobs, const char* field, qint64 fieldLength)
{
    const qint64 leader = fieldLength - 10;
    const char* pointer = field + leader;
    const quint32 place = le32(pointer);
    const qint64 length = le32(pointer + 4);
    if (length == 0)
        return BlobBytes{};
    if (length <= leader)
        return BlobBytes{QByteArray(field, length), false};
    if (!blobs || place == 0)
        return std::nullopt;
    const qint64 index = place & 0xFF;
    const qint64 block = place & 0xFFFFFF00u;
    const qint64 taken = std::min(length, MaxMemoBytes);
    const std::optional<QByteArray> head = blobs->bytesAt(block, 12);
    if (!head)
        return std::nullopt;
    qint64 start = 0;
    if (index == 0xFF) {
        if (head->at(0) != 2 || qint64(le32(head->constData() + 3)) != length)
            return std::nullopt;
        start = block + 9;
        if (!Io::fits(start, length, blobs->size()))
            return std::nullopt;
    } else {
        if (head->at(0) != 3 || index >= 64)
            return std::nullopt;
        const std::optional<QByteArray> entry = blobs->bytesAt(block + 12 + 5 * index, 5);
        if (!entry)
            return std::nullopt;
        const qint64 chunks = static_cast<quint8>(entry->at(1));
        const qint64 lastChunk = static_cast<quint8>(entry->at(4));
        if (chunks == 0 || lastChunk == 0 || lastChunk > 16 || (chunks - 1) * 16 + lastChunk != length)
            return std::nullopt;
        const qint64 within = qint64(static_cast<quint8>(entry->at(0))) * 16;
        if (within == 0 || !Io::fits(within, length, 4096))
            return std::nullopt;
        start = block + within;
    }
    std::optional<QByteArray> bytes = blobs->bytesAt(start, taken);
    if (!bytes)
        return std::nullopt;
    return BlobBytes{std::move(*bytes), taken < length};
}

int declaredWidth(const ParadoxField& field)
{
    switch (field.type) {
    case pxfAlpha: return int(field.length);
    case pxfShort: return 6;
    case pxfLong:
    case pxfAutoInc: return 11;
    case pxfNumber:
    case pxfCurrency: return 16;
    case pxfBCD: return 34;
    default: return 0;
    }
}

class ParadoxReader final : public TableReader {
public:
    ParadoxReader(std::unique_ptr<Io::FileSource> file, ParadoxLayout layout, ParadoxHeader header)
        : m_file(std::move(file)),
          m_layout(std::move(layout)),
          m_header(std::move(header)),
          m_decoder(paradoxCodePage(m_header.codePage))
    {
        for (const ParadoxField& field : m_header.fields)
            m_fields << Field{field.name, paradoxKind(field.type), declaredWidth(field)};
        m_recordsInFile = m_layout.records;
    }

    void openBlobs(const QString& path)
    {
        const bool needsBlobs =
            std::any_of(m_header.fields.cbegin(), m_header.fields.cend(),
                        [](const ParadoxField& f) { return f.type == pxfMemoBLOb || f.type == pxfFmtMemoBLOb; });
        if (!needsBlobs)
            return;
        const QString blobPath = Io::companionFile(path, QStringLiteral(".mb"));
        if (!blobPath.isEmpty())
            m_blobs = Io::FileSource::open(blobPath);
        if (!m_blobs)
            m_missingMemoFile = blobPath.isEmpty() ? Io::expectedCompanion(path, QStringLiteral(".mb")) : blobPath;
    }

    // Blocks emptied by deletions stay in the chain: passing one is a step.
    Step step(Record& record) override
    {
        if (m_recordsRead >= m_layout.records)
            return Step::End;
        if (m_inBlock >= m_blockRecords)
            return nextBlock() ? Step::Skipped : Step::End;
        const char* bytes = m_block.constData() + m_inBlock * m_layout.recordSize;
        ++m_inBlock;
        ++m_recordsRead;
        record.clear();
        record.reserve(m_fields.size());
        for (const ParadoxField& field : m_header.fields)
            record << value(field, bytes + field.offset);
        return Step::Live;
    }

private:
    bool nextBlock()
    {
        if (m_nextBlock >= m_layout.blocks.size()) {
            m_failed = true;  // the header counts more records than the chain holds
            return false;
        }
        const ParadoxBlock& block = m_layout.blocks[m_nextBlock++];
        const qint64 records = std::min(block.records, m_layout.records - m_recordsRead);
        std::optional<QByteArray> bytes = m_file->bytesAt(block.firstRecord, records * m_layout.recordSize);
        if (!bytes) {
            m_failed = true;
            return false;
        }
        m_block = std::move(*bytes);
        m_blockRecords = records;
        m_inBlock = 0;
        return true;
    }

    QVariant value(const ParadoxField& field, const char* bytes)
    {
        const auto number = [](std::optional<qint64> value) -> QVariant {
            return value ? QVariant(QString::number(*value)) : QVariant();
        };
        switch (field.type) {
        case pxfAlpha: {
            const qint64 length = qint64(strnlen(bytes, size_t(field.length)));
            return length == 0 ? QVariant() : QVariant(m_decoder.decode(bytes, length));
        }
        case pxfDate: {
            const std::optional<qint64> days = paradoxInteger(bytes, 4);
            const QDate date = days ? paradoxDate(*days) : QDate();
            return date.isValid() ? QVariant(date) : QVariant();
        }
        case pxfShort: return number(paradoxInteger(bytes, 2));
        case pxfLong:
        case pxfAutoInc: return number(paradoxInteger(bytes, 4));
        case pxfNumber:
        case pxfCurrency: {
            const std::optional<double> value = paradoxDouble(bytes);
            return value ? QVariant(QString::number(*value, 'g', 15)) : QVariant();
        }
        case pxfLogical: {
            const std::optional<qint64> value = paradoxInteger(bytes, 1);
            return value ? QVariant(*value != 0) : QVariant();
        }
        case pxfTime: {
            const std::optional<qint64> msecs = paradoxInteger(bytes, 4);
            if (!msecs || *msecs < 0 || *msecs >= MsecsPerDay)
                return {};
            return QTime::fromMSecsSinceStartOfDay(int(*msecs));
        }
        case pxfTimestamp: {
            const std::optional<double> msecs = paradoxDouble(bytes);
            return msecs ? paradoxTimestamp(*msecs) : QVariant();
        }
        case pxfBCD: return paradoxBcd(bytes, field.decimals);
        case pxfMemoBLOb:
        case pxfFmtMemoBLOb: {
            const std::optional<BlobBytes> memo = readBlob(m_blobs.get(), bytes, field.length);
            if (!memo || memo->bytes.isEmpty())
                return {};
            QString text = m_decoder.decode(memo->bytes);
            if (memo->cut)
                text += u'…';
            return text;
        }
        case pxfBLOb:
        case pxfOLE:
        case pxfGraphic:
        case pxfBytes: {
            const bool empty = std::all_of(bytes, bytes + field.length, [](char c) { return c == 0; });
            if (empty)
                return {};
            return field.type == pxfGraphic ? QStringLiteral("(Graphic)") : QStringLiteral("(Blob)");
        }
        default: return {};
        }
    }

    std::unique_ptr<Io::FileSource> m_file;
    ParadoxLayout m_layout;
    ParadoxHeader m_header;
    TextDecoder m_decoder;
    std::unique_ptr<Io::FileSource> m_blobs;
    QByteArray m_block;
    qsizetype m_nextBlock = 0;
    qint64 m_blockRecords = 0;
    qint64 m_inBlock = 0;
};

}  // namespace

std::unique_ptr<TableReader> openParadox(const QString& path)
{
    std::unique_ptr<Io::FileSource> file = Io::FileSource::open(path);
    if (!file)
        return nullptr;
    std::optional<ParadoxLayout> layout = paradoxLayout(*file);
    if (!layout)
        return nullptr;
    std::optional<ParadoxHeader> header = paradoxHeader(*file, layout->recordSize);
    if (!header)
        return nullptr;
    auto reader = std::make_unique<ParadoxReader>(std::move(file), std::move(*layout), std::move(*header));
    reader->openBlobs(path);
    return reader;
}

std::optional<QByteArray> paradoxBlobAt(const QByteArray& blobFile, const QByteArray& field)
{
    if (field.size() < 10)
        return std::nullopt;
    const Io::BytesSource blobs(blobFile);
    const std::optional<BlobBytes> blob = readBlob(&blobs, field.constData(), field.size());
    if (!blob)
        return std::nullopt;
    return blob->bytes;
}

}  // namespace TableFiles
