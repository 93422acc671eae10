#include "platform/Metafiles.h"

#include <QFile>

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

}  // namespace

std::optional<QImage> render(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.size() < 18)
        return std::nullopt;

    Renderer renderer;
    wmfAPI* api = renderer.api();
    if (!api)
        return std::nullopt;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<long>(bytes.size())) != wmf_E_None)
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
