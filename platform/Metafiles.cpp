#include "platform/Metafiles.h"

#include <QFile>

#include <algorithm>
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
// a file is handed to libwmf.
bool recordsHoldTogether(const QByteArray& bytes)
{
    qsizetype at = le32(bytes, 0) == 0x9AC6CDD7u ? 22 : 0;  // the placeable header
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
    if (bytes.size() < 18 || !recordsHoldTogether(bytes))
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

    auto* device = static_cast<wmf_gd_t*>(api->device_data);
    device->type = wmf_gd_image;
    device->width = width;
    device->height = height;
    device->bbox = bbox;
    if (wmf_play(api, 0, &bbox) != wmf_E_None || !device->gd_image)
        return std::nullopt;

    const int* pixels = wmf_gd_image_pixels(device->gd_image);
    if (!pixels)
        return std::nullopt;
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    for (unsigned y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (unsigned x = 0; x < width; ++x) {
            // The renderer's true colour: 7 bits of transparency (0 is opaque) over RGB.
            const auto pixel = static_cast<unsigned>(pixels[y * width + x]);
            const unsigned transparency = (pixel >> 24) & 0x7F;
            const unsigned alpha = 255 - (transparency * 255 + 63) / 127;
            line[x] = qRgba((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF, static_cast<int>(alpha));
        }
    }
    return image;
}

}  // namespace Metafiles
