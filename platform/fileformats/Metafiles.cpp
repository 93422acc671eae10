#include "platform/fileformats/Metafiles.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

// The renderer's headers come after Qt's: they define macros Qt's headers dislike.
#include <libwmf/api.h>
#include <libwmf/gd.h>

namespace Metafiles {

namespace {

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

// Whether the file is a chain of records of known kinds, each inside the file,
// up to the end record, declares no record larger than itself, and keeps its
// objects and selections whole: only such a file is handed to libwmf. Fonts
// asked for at height 0 are given a height on the way.
bool prepareRecords(QByteArray& bytes)
{
    qsizetype at = 0;
    // A font of height 0 is the default size; libwmf, drawing text in it,
    // never returns. It gets 12 points in the units of the placeable header,
    // or 12 units (pixels in the default mapping) without one.
    qint16 defaultFontHeight = -12;
    if (le32(bytes, 0) == 0x9AC6CDD7u) {
        at = 22;
        const quint32 unitsPerInch = le16(bytes, 14);
        if (unitsPerInch >= 6)
            defaultFontHeight = qint16(-qint32(unitsPerInch / 6));
    }
    if (at + 18 > bytes.size())
        return false;
    // libwmf allocates room for the largest record the header declares.
    if (qint64(le32(bytes, at + 12)) * 2 > bytes.size())
        return false;
    ObjectTable objects(le16(bytes, at + 10));
    at += qsizetype(le16(bytes, at + 2)) * 2;  // the header's own size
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
        switch (kind) {
        case 0x0000: return words == 3;  // the end; libwmf plays on past a "record 0" of another length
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
            if (hasParameter)
                objects.restore(qint16(parameter));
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
        at += qsizetype(words) * 2;
    }
    return false;
}

}  // namespace

std::optional<QImage> render(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.size() < 18 || !prepareRecords(bytes))
        return std::nullopt;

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

    wmfD_Rect bbox{};
    if (wmf_scan(api, 0, &bbox) != wmf_E_None)
        return std::nullopt;
    unsigned width = 0;
    unsigned height = 0;
    if (wmf_display_size(api, &width, &height, 96.0, 96.0) != wmf_E_None)
        return std::nullopt;
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide)
        return std::nullopt;

    // The picture device writes a PNG and destroys its picture afterwards; its
    // other way out, the picture itself, can never be freed by a caller.
    auto* device = static_cast<wmf_gd_t*>(api->device_data);
    if (!(device->flags & WMF_GD_SUPPORTS_PNG))
        return std::nullopt;
    device->type = wmf_gd_png;
    device->flags |= WMF_GD_OUTPUT_FILE;
    device->file = png.file();
    device->width = width;
    device->height = height;
    device->bbox = bbox;
    if (wmf_play(api, 0, &bbox) != wmf_E_None)
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(png.bytes(), "PNG") || image.width() != int(width) || image.height() != int(height))
        return std::nullopt;
    image.convertTo(QImage::Format_ARGB32);
    return image;
}

}  // namespace Metafiles
