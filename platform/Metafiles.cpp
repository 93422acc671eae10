#include "platform/Metafiles.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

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

quint32 le32(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Whether the file is a chain of records of known kinds, each inside the file,
// up to the end record, and declares no record larger than itself: only such
// a file is handed to libwmf. Fonts asked for at height 0 are given a height
// on the way.
bool prepareRecords(QByteArray& bytes)
{
    qsizetype at = 0;
    // A font of height 0 is the default size; libwmf, drawing text in it,
    // never returns. It gets 12 points in the units of the placeable header,
    // or 12 units (pixels in the default mapping) without one.
    qint16 defaultFontHeight = -12;
    if (le32(bytes, 0) == 0x9AC6CDD7u) {
        at = 22;
        const quint32 unitsPerInch = le32(bytes, 14) & 0xFFFF;
        if (unitsPerInch >= 6)
            defaultFontHeight = qint16(-qint32(unitsPerInch / 6));
    }
    if (at + 18 > bytes.size())
        return false;
    // libwmf allocates room for the largest record the header declares.
    if (qint64(le32(bytes, at + 12)) * 2 > bytes.size())
        return false;
    at += qsizetype(le32(bytes, at + 2) & 0xFFFF) * 2;  // the header's own size
    while (at + 6 <= bytes.size()) {
        const quint32 words = le32(bytes, at);
        const quint16 kind = quint16(le32(bytes, at + 2) >> 16);
        if (words < 3 || qint64(words) * 2 > bytes.size() - at)
            return false;
        if (std::find(std::begin(knownRecords), std::end(knownRecords), kind) == std::end(knownRecords))
            return false;
        // The end record is three words long; libwmf plays on past a "record 0" of
        // another length.
        if (kind == 0x0000)
            return words == 3;
        if (kind == 0x02FB && words >= 4 && bytes[at + 6] == 0 && bytes[at + 7] == 0) {  // CreateFontIndirect
            bytes[at + 6] = char(quint16(defaultFontHeight) & 0xFF);
            bytes[at + 7] = char(quint16(defaultFontHeight) >> 8);
        }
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
