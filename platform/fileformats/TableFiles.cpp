#include "platform/fileformats/TableFiles.h"

#include "platform/document/text/Text.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <iconv.h>
#include <shapefil.h>

extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cerrno>
#include <memory>

namespace TableFiles {

namespace {

quint32 le32(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (quint32(p[3]) << 24);
}

quint16 le16(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return quint16(p[0] | (p[1] << 8));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The .DBT beside a .DBF, in whatever case the folder holds it.
QString memoFileFor(const QString& dbfPath)
{
    const QFileInfo info(dbfPath);
    const QString stem = info.dir().filePath(info.completeBaseName());
    for (const char* extension : {".dbt", ".DBT", ".Dbt"}) {
        const QString candidate = stem + QLatin1String(extension);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

// The header of a dBASE file checked against its size, before the library
// trusts it: a known version byte, field descriptors that add up to the record
// length, and all records inside the file.
struct DbaseHeader {
    unsigned char version = 0;
    unsigned char languageDriver = 0;
};

std::optional<DbaseHeader> checkedDbaseHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    const QByteArray head = file.read(32);
    if (head.size() < 32)
        return std::nullopt;
    const auto version = static_cast<unsigned char>(head[0]);
    switch (version) {
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x30:
    case 0x31:
    case 0x43:
    case 0x63:
    case 0x83:
    case 0x8B:
    case 0x8E:
    case 0xCB:
    case 0xF5:
    case 0xFB: break;
    default: return std::nullopt;
    }
    const quint32 records = le32(head, 4);
    const quint16 headerLength = le16(head, 8);
    const quint16 recordLength = le16(head, 10);
    if (headerLength < 65 || recordLength < 2 || headerLength > size)
        return std::nullopt;
    if (qint64(headerLength) + qint64(records) * recordLength > size)
        return std::nullopt;
    const QByteArray descriptors = file.read(headerLength - 32);
    qint64 fieldTotal = 1;  // the deletion flag
    int fields = 0;
    for (qsizetype at = 0; at + 32 <= descriptors.size() && descriptors[at] != '\r'; at += 32) {
        fieldTotal += static_cast<unsigned char>(descriptors[at + 16]);
        ++fields;
    }
    if (fields == 0 || fieldTotal != recordLength)
        return std::nullopt;
    if (qint64(records) * fields > MaxCells)
        return std::nullopt;
    return DbaseHeader{version, static_cast<unsigned char>(head[29])};
}

QDate dbaseDate(const QByteArray& text)
{
    if (text.size() != 8)
        return {};
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyyMMdd"));
}

}  // namespace

QByteArray dbaseCodePage(unsigned char languageDriver)
{
    switch (languageDriver) {
    case 0x01: return "CP437";
    case 0x02: return "CP850";
    case 0x03: return "CP1252";
    case 0x57: return "CP1252";
    case 0x58: return "CP1252";
    case 0x59: return "CP1252";
    case 0x64: return "CP852";
    case 0x65: return "CP866";
    case 0x66: return "CP865";
    case 0x67: return "CP861";
    case 0x6A: return "CP737";
    case 0x6B: return "CP857";
    case 0x78: return "CP950";
    case 0x79: return "CP949";
    case 0x7A: return "CP936";
    case 0x7B: return "CP932";
    case 0x7C: return "CP874";
    case 0xC8: return "CP1250";
    case 0xC9: return "CP1251";
    case 0xCA: return "CP1254";
    case 0xCB: return "CP1253";
    default: return {};
    }
}

QString decode(const QByteArray& bytes, const QByteArray& codePage)
{
    if (bytes.isEmpty())
        return {};
    const QByteArray from = codePage.isEmpty() ? QByteArray("CP1252") : codePage;
    iconv_t converter = iconv_open("UTF-8", from.constData());
    if (converter == reinterpret_cast<iconv_t>(-1))
        converter = iconv_open("UTF-8", "CP1252");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);
    QByteArray out;
    QByteArray in = bytes;
    char* inPtr = in.data();
    size_t inLeft = static_cast<size_t>(in.size());
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - outLeft));
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            // A byte the code page has no character for: a replacement, and on.
            out.append("\xEF\xBF\xBD");
            ++inPtr;
            --inLeft;
        }
    }
    iconv_close(converter);
    return QString::fromUtf8(out);
}

std::optional<QByteArray> dbtMemo(const QByteArray& dbt, qint64 block, bool dBaseIV)
{
    if (block <= 0 || dbt.size() < 512)
        return std::nullopt;
    qint64 blockSize = 512;
    if (dBaseIV) {
        const quint16 declared = le16(dbt, 20);
        if (declared >= 64)
            blockSize = declared;
    }
    const qint64 start = block * blockSize;
    if (start >= dbt.size())
        return std::nullopt;
    if (dBaseIV && start + 8 <= dbt.size() && static_cast<unsigned char>(dbt[start]) == 0xFF &&
        static_cast<unsigned char>(dbt[start + 1]) == 0xFF) {
        const qint64 length = qint64(le32(dbt, start + 4)) - 8;
        if (length < 0 || start + 8 + length > dbt.size())
            return std::nullopt;
        return dbt.mid(start + 8, length);
    }
    qsizetype end = dbt.indexOf('\x1A', start);
    if (end < 0)
        end = dbt.size();
    return dbt.mid(start, end - start);
}

std::optional<Table> readDbase(const QString& path)
{
    const std::optional<DbaseHeader> header = checkedDbaseHeader(path);
    if (!header)
        return std::nullopt;
    std::unique_ptr<DBFInfo, void (*)(DBFHandle)> dbf(DBFOpen(QFile::encodeName(path).constData(), "rb"), DBFClose);
    if (!dbf)
        return std::nullopt;
    const QByteArray codePage = dbaseCodePage(header->languageDriver);
    const bool dBaseIV = (header->version & 0x0F) == 0x0B || header->version == 0x8E;

    Table table;
    const int fieldCount = DBFGetFieldCount(dbf.get());
    bool hasMemo = false;
    for (int i = 0; i < fieldCount; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(dbf.get(), i, name, nullptr, nullptr);
        Field field{decode(QByteArray(name), codePage), FieldKind::Text};
        switch (DBFGetNativeFieldType(dbf.get(), i)) {
        case 'N':
        case 'F': field.kind = FieldKind::Number; break;
        case 'D': field.kind = FieldKind::Date; break;
        case 'L': field.kind = FieldKind::Logical; break;
        case 'M':
            field.kind = FieldKind::Memo;
            hasMemo = true;
            break;
        default: break;
        }
        table.fields << field;
    }
    QByteArray memos;
    if (hasMemo) {
        const QString memoPath = memoFileFor(path);
        if (!memoPath.isEmpty())
            memos = readFile(memoPath);
    }

    const int recordCount = DBFGetRecordCount(dbf.get());
    for (int r = 0; r < recordCount; ++r) {
        if (DBFIsRecordDeleted(dbf.get(), r))
            continue;
        QVariantList record;
        for (int i = 0; i < fieldCount; ++i) {
            const char* raw = DBFReadStringAttribute(dbf.get(), r, i);
            if (!raw)
                return std::nullopt;
            const QByteArray text = QByteArray(raw).trimmed();
            switch (table.fields[i].kind) {
            case FieldKind::Date: {
                const QDate date = dbaseDate(text);
                record << (date.isValid() ? QVariant(date) : QVariant());
                break;
            }
            case FieldKind::Logical:
                if (text.isEmpty() || text == "?")
                    record << QVariant();
                else
                    record << QVariant(QByteArray("TtYy").contains(text[0]));
                break;
            case FieldKind::Memo: {
                bool ok = false;
                const qint64 block = text.toLongLong(&ok);
                const std::optional<QByteArray> memo = ok ? dbtMemo(memos, block, dBaseIV) : std::nullopt;
                record << (memo ? QVariant(decode(*memo, codePage)) : QVariant());
                break;
            }
            default: record << (text.isEmpty() ? QVariant() : QVariant(decode(text, codePage))); break;
            }
        }
        table.records << record;
    }
    return table;
}

namespace {

void quietParadoxErrors(pxdoc_t*, int, const char*, void*) {}

struct ParadoxDocument {
    pxdoc_t* doc = PX_new2(quietParadoxErrors, nullptr, nullptr, nullptr);
    bool open = false;
    ~ParadoxDocument()
    {
        if (doc) {
            if (open)
                PX_close(doc);
            PX_delete(doc);
        }
    }
};

// Paradox dates count days from 1 January of year 1.
QDate paradoxDate(long days)
{
    int year = 0, month = 0, day = 0;
    PX_SdnToGregorian(days + 1721425L, &year, &month, &day);
    return QDate(year, month, day);
}

FieldKind paradoxKind(char type)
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

// A field of fixed size through the library's getter for its type; no value
// where the getter finds none (an empty field).
template <typename T, typename Get, typename Convert>
QVariant fixedField(Get get, pxdoc_t* doc, const pxfield_t& field, char* data, Convert convert)
{
    T value = 0;
    if (get(doc, data, field.px_flen, &value) <= 0)
        return {};
    return convert(value);
}

// Whether a field's length in the header is its type's: the library copies a
// number field's bytes into a variable of the type's size whatever length the
// header gives (a fuzzed header's 12-byte number field overran its stack).
bool paradoxFieldSizeFits(const pxfield_t& field)
{
    switch (field.px_ftype) {
    case pxfLogical: return field.px_flen == 1;
    case pxfShort: return field.px_flen == 2;
    case pxfDate:
    case pxfLong:
    case pxfAutoInc:
    case pxfTime: return field.px_flen == 4;
    case pxfNumber:
    case pxfCurrency:
    case pxfTimestamp: return field.px_flen == 8;
    default: return field.px_flen > 0;
    }
}

QVariant paradoxValue(pxdoc_t* doc, const pxfield_t& field, char* data)
{
    const auto number = [](auto value) -> QVariant { return QString::number(value); };
    switch (field.px_ftype) {
    case pxfAlpha: {
        char* value = nullptr;
        if (PX_get_data_alpha(doc, data, field.px_flen, &value) <= 0 || !value)
            return {};
        const QString text = QString::fromUtf8(value);
        doc->free(doc, value);
        return text;
    }
    case pxfDate:
        return fixedField<long>(PX_get_data_long, doc, field, data,
                                [](long value) -> QVariant { return paradoxDate(value); });
    case pxfShort: return fixedField<short>(PX_get_data_short, doc, field, data, number);
    case pxfLong:
    case pxfAutoInc: return fixedField<long>(PX_get_data_long, doc, field, data, number);
    case pxfNumber:
    case pxfCurrency:
        return fixedField<double>(PX_get_data_double, doc, field, data,
                                  [](double value) -> QVariant { return QString::number(value, 'g', 15); });
    case pxfLogical:
        return fixedField<char>(PX_get_data_byte, doc, field, data, [](char value) -> QVariant { return value != 0; });
    case pxfTime:
        return fixedField<long>(PX_get_data_long, doc, field, data, [](long value) -> QVariant {
            return QTime::fromMSecsSinceStartOfDay(static_cast<int>(value % 86'400'000L));
        });
    case pxfTimestamp:
        return fixedField<double>(PX_get_data_double, doc, field, data, [](double value) -> QVariant {
            const auto msecs = static_cast<qint64>(value);
            const QDate date = paradoxDate(static_cast<long>(msecs / 86'400'000LL));
            return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs % 86'400'000LL)));
        });
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb: return QStringLiteral("(Memo)");
    case pxfBLOb:
    case pxfOLE:
    case pxfBytes: return QStringLiteral("(Blob)");
    case pxfGraphic: return QStringLiteral("(Graphic)");
    default: return {};
    }
}

// The records of one data block: where the first lies in the file, and how
// many follow it there.
struct ParadoxBlock {
    qint64 firstRecord = 0;
    qint64 records = 0;
};

struct ParadoxLayout {
    qint64 recordSize = 0;
    QList<ParadoxBlock> blocks;  // in the order of the chain
};

// pxlib trusts a table's header and its chain of data blocks; some of their
// values make it read for ever, read past what it holds or crash. They are
// checked before it is handed the file, each check below with its reason.
// Nothing when the file fails one; else where its records are.
std::optional<ParadoxLayout> paradoxLayout(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(0x60);
    if (head.size() < 0x58)
        return std::nullopt;
    const qint64 headerSize = le16(head, 0x02);
    const qint64 blockSize = qint64(static_cast<unsigned char>(head[0x05])) * 1024;
    const qint64 fileBlocks = le16(head, 0x0C);
    if (headerSize < 0x58 || blockSize == 0)
        return std::nullopt;
    // A table has 1 to 255 fields, each with its type and size, a pointer and a
    // name ended by a zero byte in the header; for a count the header cannot
    // hold, the library reads names byte by byte far past the file's end, for
    // seconds (a fuzzed header counted 65,535).
    const qint64 fields = le16(head, 0x21);
    if (fields < 1 || fields > 255 || 0x58 + fields * 7 > headerSize)
        return std::nullopt;
    // The library reads every block the header counts when it opens the
    // table, each far beyond the end of a short file if the count is wrong.
    if (headerSize + fileBlocks * blockSize > size)
        return std::nullopt;
    // Tables are written in file versions 3 to 12; from version 5 on, the header
    // has a second part. The library reads that part's key only for the
    // versions it knows, and for others decrypts with whatever its stack held
    // (a fuzzed version 15 made it count blocks for ever).
    const int version = static_cast<unsigned char>(head[0x39]);
    if (version < 3 || version > 12)
        return std::nullopt;
    // An encrypted table's blocks are decrypted on the way in, chain included, so
    // the chain cannot be checked here: such tables are not shown. The key is in
    // the header, or in its second part when the first holds FF00FF00.
    quint32 key = le32(head, 0x25);
    if (key == 0xFF00FF00u && version >= 5)
        key = head.size() < 0x60 ? 1 : le32(head, 0x5C);
    if (key != 0)
        return std::nullopt;
    // The table's name follows the field types and the pointers to the field
    // names: 79 bytes (261 from version 12 on) ended by a zero byte. The
    // library copies it from a buffer of that size as a C string, on past the
    // buffer's end when the zero is missing (a fuzzed header had none).
    const qint64 nameAt = (version >= 5 ? 0x78 : 0x58) + fields * 6 + 4;
    const qint64 nameLength = version >= 12 ? 261 : 79;
    if (nameAt + nameLength > headerSize || !file.seek(nameAt) || !file.read(nameLength).contains('\0'))
        return std::nullopt;
    // Each block begins with the number of the next, that of the one before,
    // and the size of its records past the first: minus one record's size for
    // a block emptied by deletions, which stays in the chain. The library takes
    // that size for unsigned, counts thousands of records in an empty block,
    // and finds records through its count: it showed the deleted records of
    // such a block in place of the table's. So the records are found here, by
    // the chain, and read from the file directly. A block must not claim more
    // records than it can hold, and the header not count more records than the
    // blocks hold. The library follows the chain without looking where it
    // leads, and one that loops keeps it reading for ever: the head of each
    // block must lie inside the file, and no block may come twice.
    ParadoxLayout layout;
    layout.recordSize = le16(head, 0x00);
    if (layout.recordSize == 0)
        return std::nullopt;
    qint64 counted = 0;
    QList<bool> seen(fileBlocks + 1, false);
    for (qint64 block = le16(head, 0x0E); block != 0;) {
        const qint64 at = headerSize + (block - 1) * blockSize;
        if (block > fileBlocks || seen[block] || at + 6 > size || !file.seek(at))
            return std::nullopt;
        seen[block] = true;
        const QByteArray blockHead = file.read(6);
        if (blockHead.size() < 6)
            return std::nullopt;
        const qint64 beyondFirst = static_cast<qint16>(le16(blockHead, 4));
        qint64 records = 0;
        if (beyondFirst != -layout.recordSize) {
            if (beyondFirst < 0 || 6 + beyondFirst + layout.recordSize > blockSize)
                return std::nullopt;
            records = beyondFirst / layout.recordSize + 1;
        }
        layout.blocks << ParadoxBlock{at + 6, records};
        counted += records;
        block = le16(blockHead, 0);
    }
    if (le32(head, 0x06) > counted)
        return std::nullopt;
    return layout;
}

}  // namespace

std::optional<Table> readParadox(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    const std::optional<ParadoxLayout> layout = paradoxLayout(path, info.size());
    if (!layout)
        return std::nullopt;
    ParadoxDocument paradox;
    if (!paradox.doc)
        return std::nullopt;
    if (PX_open_file(paradox.doc, QFile::encodeName(path).constData()) < 0)
        return std::nullopt;
    paradox.open = true;
    PX_set_targetencoding(paradox.doc, "UTF-8");
    const pxhead_t* head = paradox.doc->px_head;
    if (!head || head->px_recordsize != layout->recordSize)
        return std::nullopt;
    if (head->px_filetype != pxfFileTypIndexDB && head->px_filetype != pxfFileTypNonIndexDB)
        return std::nullopt;

    const int fieldCount = PX_get_num_fields(paradox.doc);
    const pxfield_t* fields = PX_get_fields(paradox.doc);
    if (fieldCount <= 0 || !fields)
        return std::nullopt;
    const int recordCount = PX_get_num_records(paradox.doc);
    if (recordCount < 0 || qint64(recordCount) * fieldCount > MaxCells)
        return std::nullopt;

    Table table;
    int recordSize = 0;
    for (int i = 0; i < fieldCount; ++i) {
        if (!paradoxFieldSizeFits(fields[i]))
            return std::nullopt;
        table.fields << Field{QString::fromLatin1(fields[i].px_fname), paradoxKind(fields[i].px_ftype)};
        recordSize += fields[i].px_flen;
    }
    if (recordSize > layout->recordSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const ParadoxBlock& block : layout->blocks) {
        const qint64 records = std::min(block.records, qint64(recordCount) - table.records.size());
        if (records <= 0)
            continue;
        if (!file.seek(block.firstRecord))
            return std::nullopt;
        QByteArray data = file.read(records * layout->recordSize);
        if (data.size() != records * layout->recordSize)
            return std::nullopt;
        for (qint64 r = 0; r < records; ++r) {
            char* at = data.data() + r * layout->recordSize;
            QVariantList record;
            int offset = 0;
            for (int i = 0; i < fieldCount; ++i) {
                record << paradoxValue(paradox.doc, fields[i], at + offset);
                offset += fields[i].px_flen;
            }
            table.records << record;
        }
    }
    if (table.records.size() != recordCount)
        return std::nullopt;
    return table;
}

std::optional<Table> readTable(const QString& path)
{
    const QString suffix = Text::extensionOf(path).mid(1).toUpper();
    if (suffix == u"DBF")
        return readDbase(path);
    if (suffix == u"DB")
        return readParadox(path);
    return std::nullopt;
}

}  // namespace TableFiles
