#include "platform/fileformats/Metafiles.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QObject>
#include <QPainter>
#include <QPointF>
#include <QProcess>
#include <QRectF>
#include <QTimer>
#include <QtEndian>

#include <iconv.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

// The renderer's headers come after Qt's: they define macros Qt's headers dislike.
#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/gd.h>
#include <libwmf/ipa.h>

// Whether this build runs under AddressSanitizer (g++ and clang say it differently).
#if defined(__SANITIZE_ADDRESS__)
#define TESSALY_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSALY_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef TESSALY_ADDRESS_SANITIZER
#define TESSALY_ADDRESS_SANITIZER 0
#endif

namespace Metafiles {

namespace {

constexpr bool kAddressSanitizer = TESSALY_ADDRESS_SANITIZER;

// One renderer instance, destroyed on every way out.
class Renderer {
public:
    Renderer()
    {
        wmfAPI_Options options{};
        options.function = wmf_gd_function;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_DEBUG | WMF_OPT_NO_ERROR;
        if (wmf_api_create(&m_api, flags, &options) != wmf_E_None) {
            if (m_api)
                wmf_api_destroy(m_api);
            m_api = nullptr;
        }
    }
    ~Renderer()
    {
        if (m_api)
            wmf_api_destroy(m_api);
    }
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    wmfAPI* api() const { return m_api; }

private:
    wmfAPI* m_api = nullptr;
};

// A stream the renderer writes into, kept in memory.
class MemoryStream {
public:
    MemoryStream() : m_file(open_memstream(&m_data, &m_size)) {}
    ~MemoryStream()
    {
        if (m_file)
            std::fclose(m_file);
        std::free(m_data);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    FILE* file() const { return m_file; }
    // What was written so far.
    QByteArray bytes()
    {
        if (!m_file || std::fflush(m_file) != 0)
            return {};
        return QByteArray(m_data, qsizetype(m_size));
    }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
    FILE* m_file = nullptr;
};

// The record kinds of the metafile format. libwmf plays a record of any other
// number as whatever its low byte happens to select, with parameters meant for
// nothing of the kind, and can spin on such a record for minutes.
constexpr quint16 knownRecords[] = {
    0x0000, 0x001E, 0x0035, 0x0037, 0x00F7, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0108, 0x0127, 0x012C,
    0x012D, 0x012E, 0x0139, 0x0142, 0x0149, 0x01F0, 0x01F9, 0x0201, 0x0209, 0x020A, 0x020B, 0x020C, 0x020D, 0x020E,
    0x020F, 0x0211, 0x0213, 0x0214, 0x0220, 0x0228, 0x0231, 0x0234, 0x02FA, 0x02FB, 0x02FC, 0x0324, 0x0325, 0x0410,
    0x0412, 0x0415, 0x0416, 0x0418, 0x0419, 0x041B, 0x041F, 0x0429, 0x0436, 0x0521, 0x0538, 0x0548, 0x061C, 0x061D,
    0x0626, 0x06FF, 0x0817, 0x081A, 0x0830, 0x0922, 0x0940, 0x0A32, 0x0B23, 0x0B41, 0x0D33, 0x0F43,
};

// What an object of the table is, as far as the selection goes.
enum class Kind { Pen, Brush, Font, Other };

quint32 le32(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

// The objects a metafile makes live in a table of slots, each record that
// makes one taking the lowest free slot; the device context selects them by
// slot, and SaveDC/RestoreDC keep and bring back its selection. libwmf keeps a
// selection as a pointer into the table, so a selection outlives its object and
// reads whatever the slot holds next. Files made by common programs leave it
// so (a restored selection whose pen was deleted, a font made in the slot of a
// brush no longer used) and draw lines and text meanwhile, which is harmless.
// Filling a shape with a "brush" whose slot now holds a pen or a font, or
// whose bitmap went with it, reads wild memory, as does selecting a slot that
// holds nothing (fuzzed inputs found both): such files are refused.
class ObjectTable {
public:
    explicit ObjectTable(quint16 size) : m_slots(size) { m_current.fill(-1); }

    // A record that makes an object: false when the table is full.
    bool make(Kind kind, bool withBitmap)
    {
        const auto free = std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& slot) { return !slot.held; });
        if (free == m_slots.end())
            return false;
        *free = Slot{kind, withBitmap, true};
        return true;
    }
    // SelectObject and SelectPalette: false when the slot holds nothing.
    bool select(quint16 slot)
    {
        if (slot >= m_slots.size() || !m_slots[slot].held)
            return false;
        if (const int kind = int(m_slots[slot].kind); kind < SelectionKinds)
            m_current[size_t(kind)] = slot;
        return true;
    }
    // DeleteObject.
    void erase(quint16 slot)
    {
        if (slot < m_slots.size())
            m_slots[slot].held = false;
    }
    void save() { m_saved.push_back(m_current); }
    // RestoreDC: counted back from the last save when negative, from the first
    // when positive.
    void restore(qint16 which)
    {
        const auto saved = qsizetype(m_saved.size());
        const qsizetype target = which < 0 ? saved + which : qsizetype(which) - 1;
        if (which == 0 || target < 0 || target >= saved)
            return;  // nothing saved there: the selection stays
        m_current = m_saved[size_t(target)];
        m_saved.resize(size_t(target));
    }
    // Whether filling with the selected brush reads a brush: the stock one,
    // the one selected, or a deleted one whose memory went nowhere. (A pen or
    // a font read from a slot that now holds something else is only drawn
    // wrong, and files made by common programs do draw so.)
    bool brushUsable() const
    {
        const int slot = m_current[size_t(Kind::Brush)];
        if (slot < 0)
            return true;
        const Slot& held = m_slots[size_t(slot)];
        return held.kind == Kind::Brush && (held.held || !held.withBitmap);
    }

private:
    static constexpr int SelectionKinds = 3;  // pen, brush, font: the first kinds
    struct Slot {
        Kind kind = Kind::Other;  // of the object it holds, or held last
        bool withBitmap = false;
        bool held = false;
    };
    std::vector<Slot> m_slots;
    std::array<int, SelectionKinds> m_current{};  // the slot of each kind selected, -1 for none
    std::vector<std::array<int, SelectionKinds>> m_saved;
};

// The largest bitmap inside a record handed to the renderer, in pixels: it
// allocates the whole bitmap however few bytes the record holds.
constexpr qint64 MaxBitmapPixels = 16LL * 1024 * 1024;

// Whether the device-independent bitmap of `length` bytes at `at` is one the
// renderer reads within its bounds. It loops over the header's size less 40
// bytes (four thousand million times for a size under 40), reads as many
// palette entries as a deep bitmap names, and allocates the pixels the header
// (or, where set, the record) gives before it looks at the data.
bool bitmapReadable(const QByteArray& bytes, qsizetype at, qsizetype length, quint16 presetWidth, quint16 presetHeight)
{
    if (length < 16)
        return false;
    const quint32 size = le32(bytes, at);
    qint64 width = 0;
    qint64 height = 0;
    int bits = 0;
    quint32 compression = 0;
    qint64 colours = 0;
    int entry = 4;
    if (size == 12) {
        width = le16(bytes, at + 4);
        height = le16(bytes, at + 6);
        bits = le16(bytes, at + 10);
        entry = 3;
    } else if (size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124) {
        if (length < qsizetype(size))
            return false;
        width = qint32(le32(bytes, at + 4));
        height = qint32(le32(bytes, at + 8));
        bits = le16(bytes, at + 14);
        compression = le32(bytes, at + 16);
        colours = le32(bytes, at + 32);
    } else {
        return false;
    }
    height = std::abs(height);
    if (width <= 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    if (presetWidth != 0)
        width = presetWidth;
    if (presetHeight != 0)
        height = presetHeight;
    if (width * height > MaxBitmapPixels)
        return false;
    switch (bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return false;
    }
    const bool fits = compression == 0 || (compression == 1 && bits == 8) || (compression == 2 && bits == 4) ||
                      (compression == 3 && (bits == 16 || bits == 32));
    if (!fits)
        return false;
    if (bits <= 8)
        colours = colours == 0 ? (1 << bits) : std::min<qint64>(colours, 1 << bits);
    const qint64 pixelsAt = qint64(size) + (compression == 3 && size == 40 ? 12 : 0) + colours * entry;
    if (pixelsAt > length)
        return false;
    if (compression == 0 || compression == 3) {
        const qint64 row = (width * bits + 31) / 32 * 4;
        if (pixelsAt + row * height > length)
            return false;
    }
    return true;
}

// Where the bitmap of a bitmap record begins, in words after the record's
// header; -1 for records without one.
int bitmapOffset(quint16 kind, quint32 words)
{
    switch (kind) {
    case 0x0142: return 2;                     // DIBCreatePatternBrush
    case 0x0940: return words == 12 ? -1 : 8;  // DIBBitBlt; of 9 parameters: a plain block transfer
    case 0x0B41: return 10;                    // DIBStretchBlt
    case 0x0D33: return 9;                     // SetDIBitsToDevice
    case 0x0F43: return 11;                    // StretchDIB
    default: return -1;
    }
}

// The records that set the mapping from the file's units to the picture's.
bool mapsCoordinates(quint16 kind)
{
    switch (kind) {
    case 0x0103:  // SetMapMode
    case 0x020B:  // SetWindowOrg
    case 0x020C:  // SetWindowExt
    case 0x020D:  // SetViewportOrg
    case 0x020E:  // SetViewportExt
    case 0x020F:  // OffsetWindowOrg
    case 0x0211:  // OffsetViewportOrg
    case 0x0410:  // ScaleWindowExt
    case 0x0412:  // ScaleViewportExt
        return true;
    default: return false;
    }
}

// The records that only set up the device context, drawing nothing.
constexpr quint16 setUpRecords[] = {
    0x001E, 0x0035, 0x0037, 0x00F7, 0x0102, 0x0104, 0x0105, 0x0106, 0x0107, 0x0108,
    0x0127, 0x012C, 0x012D, 0x012E, 0x0139, 0x0142, 0x0149, 0x01F0, 0x01F9, 0x0201,
    0x0209, 0x020A, 0x0214, 0x0231, 0x0234, 0x02FA, 0x02FB, 0x02FC, 0x0626, 0x06FF,
};

bool setsUp(quint16 kind)
{
    return mapsCoordinates(kind) ||
           std::find(std::begin(setUpRecords), std::end(setUpRecords), kind) != std::end(setUpRecords);
}

quint32 unitsPerInch(quint16 mapMode)
{
    switch (mapMode) {
    case 2: return 254;   // tenths of a millimetre
    case 3: return 2540;  // hundredths of a millimetre
    case 4: return 100;   // hundredths of an inch
    case 5: return 1000;  // thousandths of an inch
    case 6: return 1440;  // twips
    default: return 96;   // device units, as on a screen of 96 dots per inch
    }
}

// What the file says of its picture, read before the renderer sees it.
struct Layout {
    // The picture's frame in the file's units, and their size.
    QRect frame;
    quint32 unitsPerInch = 96;
    // A file of the header and the mapping records that come before the first
    // drawing, then a block transfer over the frame: the renderer scanning it
    // gives the frame in the coordinates it draws in.
    QByteArray probe;

    QSize ownSize() const
    {
        if (frame.isEmpty() || unitsPerInch == 0)
            return {};
        const auto pixels = [this](int units) {
            return int(std::min<qint64>(std::llround(double(units) * 96.0 / unitsPerInch), 1 << 30));
        };
        return QSize(std::max(pixels(frame.width()), 1), std::max(pixels(frame.height()), 1));
    }
};

void appendWords(QByteArray& out, std::initializer_list<quint16> words)
{
    for (const quint16 word : words) {
        out.append(char(word & 0xFF));
        out.append(char(word >> 8));
    }
}

QByteArray record(quint16 kind, std::initializer_list<quint16> parameters)
{
    QByteArray out;
    const auto words = quint32(3 + parameters.size());
    appendWords(out, {quint16(words & 0xFFFF), quint16(words >> 16), kind});
    appendWords(out, parameters);
    return out;
}

// The state of the device context that SaveDC keeps. libwmf's SaveDC starts
// the new context afresh instead of copying it: black text on an opaque white
// background, text at the top left, polygons filled alternately, the plain
// drawing mode. Files draw on after a SaveDC in the state they had set, so
// the records that set it are played again after each one.
class DeviceState {
public:
    // A record played: kept when it sets a part of the state.
    void note(quint16 kind, const QByteArray& record)
    {
        switch (kind) {
        case 0x0102:  // SetBkMode
        case 0x0104:  // SetROP2
        case 0x0106:  // SetPolyFillMode
        case 0x0108:  // SetTextCharExtra
        case 0x012E:  // SetTextAlign
        case 0x0201:  // SetBkColor
        case 0x0209:  // SetTextColor
            m_current[kind] = record;
            break;
        default: break;
        }
    }
    // SaveDC: the records that set the state again.
    QByteArray save()
    {
        m_saved.push_back(m_current);
        QByteArray out;
        for (const auto& [kind, record] : m_current)
            out.append(record);
        return out;
    }
    // RestoreDC, counted as ObjectTable::restore counts.
    void restore(qint16 which)
    {
        const auto saved = qsizetype(m_saved.size());
        const qsizetype target = which < 0 ? saved + which : qsizetype(which) - 1;
        if (which == 0 || target < 0 || target >= saved)
            return;
        m_current = m_saved[size_t(target)];
        m_saved.resize(size_t(target));
    }

private:
    std::map<quint16, QByteArray> m_current;
    std::vector<std::map<quint16, QByteArray>> m_saved;
};

// Whether the file is a chain of records of known kinds, each inside the file,
// up to the end record, declares no record larger than itself, keeps its
// objects and selections whole and holds only bitmaps the renderer reads
// within bounds: only such a file is handed to libwmf. Fonts asked for at
// height 0 are given a height on the way. Fills in the layout.
bool prepareRecords(QByteArray& bytes, Layout& layout)
{
    if (bytes.size() < 18)
        return false;
    qsizetype at = 0;
    // A font of height 0 is the default size; libwmf, drawing text in such a
    // font, never returns. It gets 12 points in the units of the file.
    qint16 defaultFontHeight = -12;
    const bool placeable = le32(bytes, 0) == 0x9AC6CDD7u;
    if (placeable) {
        at = 22;
        if (bytes.size() < 22 + 18)
            return false;
        const auto left = qint16(le16(bytes, 6));
        const auto top = qint16(le16(bytes, 8));
        const auto right = qint16(le16(bytes, 10));
        const auto bottom = qint16(le16(bytes, 12));
        layout.frame = QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                             QSize(std::abs(right - left), std::abs(bottom - top)));
        layout.unitsPerInch = le16(bytes, 14);
        if (layout.unitsPerInch >= 6)
            defaultFontHeight = qint16(-qint32(layout.unitsPerInch / 6));
    }
    const qsizetype header = at;
    // libwmf allocates room for the largest record the header declares.
    if (qint64(le32(bytes, at + 12)) * 2 > bytes.size())
        return false;
    ObjectTable objects(le16(bytes, at + 10));
    at += qsizetype(le16(bytes, at + 2)) * 2;  // the header's own size
    if (at < header + 18 || at > bytes.size())
        return false;

    layout.probe = bytes.left(at);
    // The records libwmf plays: the file's, with the device context's state
    // set again after each SaveDC (see DeviceState).
    QByteArray played = bytes.left(at);
    DeviceState state;
    quint16 mapMode = placeable ? 0 : 1;
    QPoint windowOrigin;
    QSize windowExtent;
    bool drawn = false;
    while (at + 6 <= bytes.size()) {
        const quint32 words = le32(bytes, at);
        const quint16 kind = le16(bytes, at + 4);
        if (words < 3 || qint64(words) * 2 > bytes.size() - at)
            return false;
        if (std::find(std::begin(knownRecords), std::end(knownRecords), kind) == std::end(knownRecords))
            return false;
        const bool hasParameter = words >= 4;
        const quint16 parameter = hasParameter ? le16(bytes, at + 6) : 0;
        bool whole = true;
        if (!drawn && !setsUp(kind) && kind != 0x0000)
            drawn = true;
        if (!drawn && mapsCoordinates(kind)) {
            layout.probe.append(bytes.mid(at, qsizetype(words) * 2));
            if (kind == 0x0103 && hasParameter)
                mapMode = parameter;
            if (words >= 5 && (kind == 0x020B || kind == 0x020C)) {
                const auto y = qint16(le16(bytes, at + 6));
                const auto x = qint16(le16(bytes, at + 8));
                if (kind == 0x020B)
                    windowOrigin = QPoint(x, y);
                else
                    windowExtent = QSize(x, y);
            }
        }
        if (const int offset = bitmapOffset(kind, words); offset >= 0) {
            const qsizetype bitmap = at + 6 + qsizetype(offset) * 2;
            const quint16 presetWidth = kind == 0x0D33 && words >= 6 ? le16(bytes, at + 6 + 4) : 0;
            const quint16 presetHeight = kind == 0x0D33 && words >= 5 ? le16(bytes, at + 6 + 2) : 0;
            if (!bitmapReadable(bytes, bitmap, at + qsizetype(words) * 2 - bitmap, presetWidth, presetHeight))
                return false;
        }
        switch (kind) {
        case 0x0000:
            if (words != 3)  // the end; libwmf plays on past a "record 0" of another length
                return false;
            played.append(bytes.mid(at, 6));
            qToLittleEndian<quint32>(quint32((played.size() - header) / 2),
                                     reinterpret_cast<uchar*>(played.data()) + header + 6);
            bytes = played;
            if (!placeable && !windowExtent.isEmpty() && windowExtent.width() != 0 && windowExtent.height() != 0) {
                layout.frame = QRect(windowOrigin, windowExtent).normalized();
                layout.frame.setSize(QSize(std::abs(windowExtent.width()), std::abs(windowExtent.height())));
                layout.unitsPerInch = unitsPerInch(mapMode);
            }
            if (!layout.frame.isEmpty()) {
                // A pattern block transfer: the renderer registers its corners
                // exactly, with no pen width around them.
                layout.probe.append(
                    record(0x061D, {0x0021, 0x00F0, quint16(layout.frame.height()), quint16(layout.frame.width()),
                                    quint16(layout.frame.top()), quint16(layout.frame.left())}));
                layout.probe.append(record(0x0000, {}));
                qsizetype largest = 0;
                for (qsizetype r = header + qsizetype(le16(bytes, header + 2)) * 2; r + 6 <= layout.probe.size();
                     r += qsizetype(le32(layout.probe, r)) * 2)
                    largest = std::max<qsizetype>(largest, le32(layout.probe, r));
                auto* data = reinterpret_cast<uchar*>(layout.probe.data()) + header;
                qToLittleEndian<quint32>(quint32((layout.probe.size() - header) / 2), data + 6);
                qToLittleEndian<quint16>(0, data + 10);  // no objects
                qToLittleEndian<quint32>(quint32(largest), data + 12);
            }
            return true;
        case 0x02FA: whole = objects.make(Kind::Pen, false); break;
        case 0x02FB:  // CreateFontIndirect
            if (hasParameter && parameter == 0) {
                bytes[at + 6] = char(quint16(defaultFontHeight) & 0xFF);
                bytes[at + 7] = char(quint16(defaultFontHeight) >> 8);
            }
            whole = objects.make(Kind::Font, false);
            break;
        case 0x02FC: whole = objects.make(Kind::Brush, false); break;
        case 0x0142:
        case 0x01F9: whole = objects.make(Kind::Brush, true); break;  // pattern brushes
        case 0x00F7:
        case 0x06FF: whole = objects.make(Kind::Other, false); break;
        case 0x012D:
        case 0x0234: whole = hasParameter && objects.select(parameter); break;
        case 0x01F0:
            if (hasParameter)
                objects.erase(parameter);
            break;
        case 0x001E: objects.save(); break;
        case 0x0127:
            if (hasParameter) {
                objects.restore(qint16(parameter));
                state.restore(qint16(parameter));
            }
            break;
        // What fills with the brush: rectangle, ellipse, round rectangle, pie,
        // chord, polygon, polypolygon, flood fills, pattern block transfer.
        case 0x041B:
        case 0x0418:
        case 0x061C:
        case 0x081A:
        case 0x0830:
        case 0x0324:
        case 0x0538:
        case 0x0419:
        case 0x0548:
        case 0x061D: whole = objects.brushUsable(); break;
        default: break;
        }
        if (!whole)
            return false;
        const QByteArray kept = bytes.mid(at, qsizetype(words) * 2);
        played.append(kept);
        state.note(kind, kept);
        if (kind == 0x001E)
            played.append(state.save());
        at += qsizetype(words) * 2;
    }
    return false;
}

std::optional<QByteArray> readPrepared(const QString& path, Layout& layout)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (!prepareRecords(bytes, layout))
        return std::nullopt;
    return bytes;
}

// The frame in the renderer's coordinates: its scan of the layout's probe.
std::optional<wmfD_Rect> scannedFrame(QByteArray probe)
{
    Renderer renderer;
    wmfAPI* api = renderer.api();
    if (!api)
        return std::nullopt;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(probe.data()), static_cast<long>(probe.size())) !=
        wmf_E_None)
        return std::nullopt;
    wmfD_Rect frame{};
    if (wmf_scan(api, 0, &frame) != wmf_E_None || !(frame.BR.x > frame.TL.x) || !(frame.BR.y > frame.TL.y))
        return std::nullopt;
    return frame;
}

// A text the metafile draws, kept to be drawn over the picture.
struct TextRun {
    QByteArray bytes;
    QPointF origin;  // the baseline's start, in the renderer's coordinates
    double height = 0;
    double width = 0;  // the font's average character width; 0: its own
    double angle = 0;  // radians, clockwise on the picture
    QString face;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint8 charset = 0;
    QColor colour;
    std::optional<QColor> background;  // behind the characters
    std::optional<QRectF> box;         // the record's rectangle, in the renderer's coordinates
    bool clipped = false;
    bool boxFilled = false;
};

// Adobe's Symbol encoding, from 0x20: what the Symbol font draws for each
// byte (0x7F to 0x9F, 0xF0 and 0xFF draw nothing).
constexpr char16_t symbolEncoding[] =
    u" !\u2200#\u2203%&\u220B()\u2217+,\u2212./"                                                         // 0x20
    u"0123456789:;<=>?"                                                                                  // 0x30
    u"\u2245\u0391\u0392\u03A7\u0394\u0395\u03A6\u0393\u0397\u0399\u03D1\u039A\u039B\u039C\u039D\u039F"  // 0x40
    u"\u03A0\u0398\u03A1\u03A3\u03A4\u03A5\u03C2\u03A9\u039E\u03A8\u0396[\u2234]\u22A5_"                 // 0x50
    u"\u203E\u03B1\u03B2\u03C7\u03B4\u03B5\u03C6\u03B3\u03B7\u03B9\u03D5\u03BA\u03BB\u03BC\u03BD\u03BF"  // 0x60
    u"\u03C0\u03B8\u03C1\u03C3\u03C4\u03C5\u03D6\u03C9\u03BE\u03C8\u03B6{|}\u223C "                      // 0x70
    u"                "                                                                                  // 0x80
    u"                "                                                                                  // 0x90
    u"\u20AC\u03D2\u2032\u2264\u2044\u221E\u0192\u2663\u2666\u2665\u2660\u2194\u2190\u2191\u2192\u2193"  // 0xA0
    u"\u00B0\u00B1\u2033\u2265\u00D7\u221D\u2202\u2022\u00F7\u2260\u2261\u2248\u2026\u23D0\u23AF\u21B5"  // 0xB0
    u"\u2135\u2111\u211C\u2118\u2297\u2295\u2205\u2229\u222A\u2283\u2287\u2284\u2282\u2286\u2208\u2209"  // 0xC0
    u"\u2220\u2207\u00AE\u00A9\u2122\u220F\u221A\u22C5\u00AC\u2227\u2228\u21D4\u21D0\u21D1\u21D2\u21D3"  // 0xD0
    u"\u25CA\u2329\u00AE\u00A9\u2122\u2211\u239B\u239C\u239D\u23A1\u23A2\u23A3\u23A7\u23A8\u23A9\u23AA"  // 0xE0
    u" \u232A\u222B\u2320\u23AE\u2321\u239E\u239F\u23A0\u23A4\u23A5\u23A6\u23AB\u23AC\u23AD "            // 0xF0
    ;
static_assert(sizeof symbolEncoding / sizeof *symbolEncoding == 224 + 1);

// The code page of a font's character set, as iconv names it.
const char* codePage(quint8 charset)
{
    switch (charset) {
    case 128: return "CP932";   // Shift JIS
    case 129: return "CP949";   // Hangul
    case 134: return "CP936";   // GB 2312
    case 136: return "CP950";   // Big 5
    case 161: return "CP1253";  // Greek
    case 162: return "CP1254";  // Turkish
    case 163: return "CP1258";  // Vietnamese
    case 177: return "CP1255";  // Hebrew
    case 178: return "CP1256";  // Arabic
    case 186: return "CP1257";  // Baltic
    case 204: return "CP1251";  // Cyrillic
    case 222: return "CP874";   // Thai
    case 238: return "CP1250";  // Central European
    default: return "CP1252";
    }
}

QString decodedText(const TextRun& text, bool symbol)
{
    if (symbol) {
        QString out;
        for (const char byte : text.bytes) {
            const auto code = quint8(byte);
            out += code >= 0x20 ? QChar(symbolEncoding[code - 0x20]) : QChar(u' ');
        }
        return out;
    }
    QString out;
    iconv_t convert = iconv_open("UTF-16LE", codePage(text.charset));
    if (convert != iconv_t(-1)) {
        QByteArray in = text.bytes;
        QByteArray wide(in.size() * 4 + 4, '\0');
        char* from = in.data();
        size_t fromLeft = size_t(in.size());
        char* to = wide.data();
        size_t toLeft = size_t(wide.size());
        while (fromLeft > 0) {
            if (iconv(convert, &from, &fromLeft, &to, &toLeft) != size_t(-1))
                break;
            if (errno != EILSEQ && errno != EINVAL)
                break;
            // A byte of no character: a blank in its place.
            ++from;
            --fromLeft;
            if (toLeft < 2)
                break;
            *to++ = ' ';
            *to++ = '\0';
            toLeft -= 2;
        }
        iconv_close(convert);
        out = QString::fromUtf16(reinterpret_cast<const char16_t*>(wide.constData()),
                                 qsizetype((wide.size() - qsizetype(toLeft)) / 2));
    } else {
        out = QString::fromLatin1(text.bytes);
    }
    return out;
}

void collectText(wmfAPI* api, wmfDrawText_t* draw)
{
    auto* texts = static_cast<std::vector<TextRun>*>(api->user_data);
    if (!texts || !draw->str || !draw->dc || texts->size() >= 100000)
        return;
    TextRun text;
    text.bytes = QByteArray(draw->str);
    text.origin = QPointF(draw->pt.x, draw->pt.y);
    text.height = std::abs(draw->font_height);
    if (const wmfFont* font = draw->dc->font) {
        text.face = font->lfFaceName ? QString::fromLatin1(font->lfFaceName) : QString();
        text.weight = font->lfWeight;
        text.italic = font->lfItalic;
        text.underline = font->lfUnderline;
        text.strikeOut = font->lfStrikeOut;
        text.charset = font->lfCharSet;
        text.angle = -double(font->lfEscapement) / 10.0 * M_PI / 180.0;
        // The renderer gives a font asked for at its own width the width of
        // its height; another width is the average character's.
        if (font->lfWidth != 0 && font->lfHeight != 0 && font->lfWidth != font->lfHeight)
            text.width = text.height * double(font->lfWidth) / double(font->lfHeight);
    }
    const wmfRGB& colour = draw->dc->textcolor;
    text.colour = QColor(colour.r, colour.g, colour.b);
    const wmfRGB& background = draw->dc->bgcolor;
    if (draw->dc->bgmode == OPAQUE)
        text.background = QColor(background.r, background.g, background.b);
    if (draw->BR.x > draw->TL.x && draw->BR.y > draw->TL.y) {
        text.box = QRectF(QPointF(draw->TL.x, draw->TL.y), QPointF(draw->BR.x, draw->BR.y));
        text.clipped = draw->flags & ETO_CLIPPED;
        text.boxFilled = draw->flags & ETO_OPAQUE;
    }
    texts->push_back(std::move(text));
}

// Draws the texts the renderer met over its picture of the frame.
void drawTexts(QImage& image, const std::vector<TextRun>& texts, const wmfD_Rect& frame)
{
    if (texts.empty())
        return;
    const double scaleX = image.width() / double(frame.BR.x - frame.TL.x);
    const double scaleY = image.height() / double(frame.BR.y - frame.TL.y);
    const auto place = [&](QPointF point) {
        return QPointF((point.x() - frame.TL.x) * scaleX, (point.y() - frame.TL.y) * scaleY);
    };
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const TextRun& text : texts) {
        const double pixels = text.height * scaleY;
        if (!(pixels >= 0.5) || pixels > 4 * MaxSide)
            continue;
        // Symbol's characters are drawn from their places in Unicode, in a
        // face that has them there.
        const bool symbol = text.charset == 2 || text.face.compare(u"Symbol", Qt::CaseInsensitive) == 0;
        QFont font(text.face.isEmpty() || symbol ? QStringLiteral("Times New Roman") : text.face);
        font.setPixelSize(std::max(1, int(std::lround(pixels))));
        if (text.weight > 0)
            font.setWeight(QFont::Weight(std::clamp(text.weight, 100, 900)));
        font.setItalic(text.italic);
        font.setUnderline(text.underline);
        font.setStrikeOut(text.strikeOut);
        if (text.width > 0) {
            const double average = QFontMetricsF(font).averageCharWidth();
            if (average > 0)
                font.setStretch(std::clamp(int(std::lround(100 * text.width * scaleX / average)), 1, 4000));
        }
        const QString characters = decodedText(text, symbol);
        painter.save();
        if (text.box) {
            const QRectF box(place(text.box->topLeft()), place(text.box->bottomRight()));
            if (text.boxFilled && text.background)
                painter.fillRect(box, *text.background);
            if (text.clipped)
                painter.setClipRect(box);
        }
        painter.translate(place(text.origin));
        painter.rotate(text.angle * 180.0 / M_PI);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        if (text.background && !text.boxFilled)
            painter.fillRect(QRectF(0, -metrics.ascent(), metrics.horizontalAdvance(characters), metrics.height()),
                             *text.background);
        painter.setPen(text.colour);
        painter.drawText(QPointF(0, 0), characters);
        painter.restore();
    }
}

// The widest pen drawn, in pixels of the picture. The device draws a wide
// line by stamping a disc of the pen's width at each of its pixels, a cost of
// the square of the width: a pen thousands of pixels wide takes minutes.
constexpr int MaxPenPixels = 64;

// Narrows the pens of the prepared records to MaxPenPixels at the size drawn.
void limitPens(QByteArray& bytes, const Layout& layout, QSize size)
{
    if (layout.frame.isEmpty() || size.isEmpty())
        return;
    const double unitsPerPixel =
        std::max(double(layout.frame.width()) / size.width(), double(layout.frame.height()) / size.height());
    const auto widest = quint16(std::clamp(std::floor(MaxPenPixels * unitsPerPixel), 1.0, 65535.0));
    const qsizetype header = le32(bytes, 0) == 0x9AC6CDD7u ? 22 : 0;
    for (qsizetype at = header + qsizetype(le16(bytes, header + 2)) * 2; at + 6 <= bytes.size();) {
        const quint32 words = le32(bytes, at);
        if (words < 3)
            break;
        if (le16(bytes, at + 4) == 0x02FA && words >= 5 && le16(bytes, at + 8) > widest)  // CreatePenIndirect
            qToLittleEndian<quint16>(widest, reinterpret_cast<uchar*>(bytes.data()) + at + 8);
        at += qsizetype(words) * 2;
    }
}

}  // namespace

std::optional<QSize> pictureSize(const QString& path)
{
    Layout layout;
    if (!readPrepared(path, layout))
        return std::nullopt;
    return layout.ownSize();
}

QSize renderedSize(QSize own, QSize page)
{
    if (own.isEmpty())
        return {};
    const auto within = [](QSize size) {
        return size.width() <= MaxSide && size.height() <= MaxSide && qint64(size.width()) * size.height() <= MaxPixels;
    };
    if (within(own))
        return own;
    QSize size = own.scaled(page.isEmpty() ? QSize(MaxSide, MaxSide) : page.boundedTo(QSize(MaxSide, MaxSide)),
                            Qt::KeepAspectRatio);
    if (const qint64 pixels = qint64(size.width()) * size.height(); pixels > MaxPixels) {
        const double shrink = std::sqrt(double(MaxPixels) / double(pixels));
        size = QSize(int(size.width() * shrink), int(size.height() * shrink));
    }
    return size.expandedTo(QSize(1, 1));
}

std::optional<QImage> render(const QString& path, QSize page)
{
    Layout layout;
    std::optional<QByteArray> prepared = readPrepared(path, layout);
    if (!prepared)
        return std::nullopt;
    QByteArray& bytes = *prepared;
    std::optional<wmfD_Rect> frame;
    if (!layout.frame.isEmpty()) {
        frame = scannedFrame(layout.probe);
        if (!frame)
            return std::nullopt;
    }

    QSize own = layout.ownSize();
    QSize size = renderedSize(own, page);
    if (frame)
        limitPens(bytes, layout, size);

    // The stream outlives the renderer, which may still write to it when it ends.
    MemoryStream png;
    if (!png.file())
        return std::nullopt;
    Renderer renderer;
    wmfAPI* api = renderer.api();
    if (!api)
        return std::nullopt;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<long>(bytes.size())) !=
        wmf_E_None)
        return std::nullopt;

    wmfD_Rect drawn{};
    if (wmf_scan(api, 0, &drawn) != wmf_E_None)
        return std::nullopt;
    if (!frame) {
        // Neither header nor window extent: the picture is what is drawn.
        unsigned width = 0;
        unsigned height = 0;
        if (wmf_display_size(api, &width, &height, 96.0, 96.0) != wmf_E_None)
            return std::nullopt;
        own = QSize(int(std::min(width, 1U << 30)), int(std::min(height, 1U << 30)));
        frame = drawn;
        size = renderedSize(own, page);
    }
    if (size.isEmpty() || !(frame->BR.x > frame->TL.x) || !(frame->BR.y > frame->TL.y))
        return std::nullopt;
    // A picture larger than its page is shown centred and cut at the page's
    // edges: only the part shown is drawn.
    wmfD_Rect shown = *frame;
    if (!page.isEmpty() && (size.width() > page.width() || size.height() > page.height())) {
        const QSize part = size.boundedTo(page);
        const double unitX = (frame->BR.x - frame->TL.x) / size.width();
        const double unitY = (frame->BR.y - frame->TL.y) / size.height();
        shown.TL.x = float(frame->TL.x + (size.width() - part.width()) / 2 * unitX);
        shown.TL.y = float(frame->TL.y + (size.height() - part.height()) / 2 * unitY);
        shown.BR.x = float(shown.TL.x + part.width() * unitX);
        shown.BR.y = float(shown.TL.y + part.height() * unitY);
        size = part;
    }

    // The picture device writes a PNG and destroys its picture afterwards; its
    // other way out, the picture itself, can never be freed by a caller.
    auto* device = static_cast<wmf_gd_t*>(api->device_data);
    if (!(device->flags & WMF_GD_SUPPORTS_PNG))
        return std::nullopt;
    device->type = wmf_gd_png;
    device->flags |= WMF_GD_OUTPUT_FILE;
    device->file = png.file();
    device->width = unsigned(size.width());
    device->height = unsigned(size.height());
    device->bbox = shown;
    // Text is drawn by Qt over the picture: the device draws no character
    // past 127 (it takes them as negative), and Symbol's only by chance.
    std::vector<TextRun> texts;
    api->user_data = &texts;
    static_cast<wmfFunctionReference*>(api->function_reference)->draw_text = collectText;
    wmfD_Rect played = shown;
    if (wmf_play(api, 0, &played) != wmf_E_None)
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(png.bytes(), "PNG") || image.size() != size)
        return std::nullopt;
    image.convertTo(QImage::Format_ARGB32);
    drawTexts(image, texts, shown);
    return image;
}

// The worker's answer on its standard output: the width and the height as
// little-endian 32-bit numbers, then the rows of 32-bit pixels, top first.
namespace {

constexpr qsizetype AnswerHeader = 8;

std::optional<QImage> readAnswer(const QByteArray& answer)
{
    if (answer.size() < AnswerHeader)
        return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(answer.constData());
    const quint32 width = qFromLittleEndian<quint32>(data);
    const quint32 height = qFromLittleEndian<quint32>(data + 4);
    if (width == 0 || height == 0 || width > quint32(MaxSide) || height > quint32(MaxSide) ||
        qint64(width) * height > MaxPixels || answer.size() != AnswerHeader + qint64(width) * height * 4)
        return std::nullopt;
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull())
        return std::nullopt;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), data + AnswerHeader + qsizetype(y) * width * 4, size_t(width) * 4);
    return image;
}

bool writeAll(std::FILE* out, const void* data, size_t size)
{
    return std::fwrite(data, 1, size, out) == size;
}

}  // namespace

int runRenderer(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    // Texts are drawn by Qt, which wants an application for its fonts; no
    // window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int applicationArguments = 1;
    QGuiApplication application(applicationArguments, argv);
    const QSize page(std::atoi(argv[2]), std::atoi(argv[3]));
    const std::optional<QImage> image = render(QFile::decodeName(argv[1]), page);
    if (!image)
        return 1;
    uchar header[AnswerHeader];
    qToLittleEndian<quint32>(quint32(image->width()), header);
    qToLittleEndian<quint32>(quint32(image->height()), header + 4);
    if (!writeAll(stdout, header, sizeof header))
        return 3;
    for (int y = 0; y < image->height(); ++y) {
        if (!writeAll(stdout, image->constScanLine(y), size_t(image->width()) * 4))
            return 3;
    }
    return std::fflush(stdout) == 0 ? 0 : 3;
}

namespace {
QString& rendererOverride()
{
    static QString program;
    return program;
}
}  // namespace

void setRendererProgramForTesting(const QString& program)
{
    rendererOverride() = program;
}

QString rendererProgram()
{
    if (!rendererOverride().isEmpty())
        return rendererOverride();
    const QString name = QStringLiteral("tessaly-metafile-renderer");
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QDir here(QCoreApplication::applicationDirPath());
        candidates << here.filePath(name) << here.filePath(QStringLiteral("../libexec/tessaly/") + name);
    }
#ifdef TESSALY_METAFILE_RENDERER
    candidates << QStringLiteral(TESSALY_METAFILE_RENDERER);
#endif
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}

struct RenderWorker::Job {
    QProcess* process = nullptr;
    QTimer* timer = nullptr;
    QByteArray answer;
    Finished finished;
};

RenderWorker::RenderWorker(QObject* owner) : m_owner(owner) {}

RenderWorker::~RenderWorker()
{
    cancel();
}

bool RenderWorker::busy() const
{
    return m_job != nullptr;
}

void RenderWorker::cancel()
{
    if (!m_job)
        return;
    const std::unique_ptr<Job> job = std::move(m_job);
    job->timer->disconnect();
    job->timer->stop();
    job->timer->deleteLater();
    job->process->disconnect();
    // A worker spinning in the renderer is stopped, not waited for.
    job->process->kill();
    job->process->waitForFinished(1000);
    job->process->deleteLater();
}

void RenderWorker::start(const QString& path, QSize page, Finished finished)
{
    cancel();
    m_job = std::make_unique<Job>();
    Job* job = m_job.get();
    job->finished = std::move(finished);
    job->process = new QProcess(m_owner);
    job->timer = new QTimer(m_owner);
    job->timer->setSingleShot(true);
    job->timer->setTimerType(Qt::PreciseTimer);

    // Ends the job with the picture or without one, then tells its caller,
    // who may start the next.
    const auto finish = [this, job](std::optional<QImage> picture) {
        if (m_job.get() != job)
            return;
        Finished told = std::move(job->finished);
        cancel();
        told(std::move(picture));
    };
    QObject::connect(job->process, &QProcess::readyReadStandardOutput, job->process, [job, finish] {
        job->answer += job->process->readAllStandardOutput();
        if (job->answer.size() > AnswerHeader + MaxPixels * 4)
            finish(std::nullopt);
    });
    QObject::connect(job->process, &QProcess::finished, job->process,
                     [job, finish](int exitCode, QProcess::ExitStatus status) {
                         job->answer += job->process->readAllStandardOutput();
                         if (status != QProcess::NormalExit || exitCode != 0)
                             finish(std::nullopt);
                         else
                             finish(readAnswer(job->answer));
                     });
    QObject::connect(job->process, &QProcess::errorOccurred, job->process, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(std::nullopt);
    });
    QObject::connect(job->timer, &QTimer::timeout, job->timer, [finish] { finish(std::nullopt); });

    job->process->setStandardErrorFile(QProcess::nullDevice());
    job->process->setStandardInputFile(QProcess::nullDevice());
    job->process->setChildProcessModifier([] {
        // AddressSanitizer reserves terabytes of address space for its shadow
        // memory: a renderer built with it could not even start under the bound.
        if (!kAddressSanitizer) {
            const rlimit memory{MemoryBound, MemoryBound};
            setrlimit(RLIMIT_AS, &memory);
        }
    });
    const QString program = rendererProgram();
    job->timer->start(TimeBound);
    if (program.isEmpty()) {
        QTimer::singleShot(0, job->timer, [finish] { finish(std::nullopt); });
        return;
    }
    job->process->start(program, {QFile::decodeName(QFile::encodeName(path)), QString::number(page.width()),
                                  QString::number(page.height())});
}

std::optional<QImage> RenderWorker::renderAndWait(const QString& path, QSize page)
{
    QObject owner;
    RenderWorker worker(&owner);
    QEventLoop loop;
    std::optional<QImage> result;
    worker.start(path, page, [&](std::optional<QImage> picture) {
        result = std::move(picture);
        loop.quit();
    });
    if (worker.busy())
        loop.exec();
    return result;
}

}  // namespace Metafiles
