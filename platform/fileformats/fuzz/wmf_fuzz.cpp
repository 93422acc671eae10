// libFuzzer target for metafiles rendered through libwmf, in this process (as
// the renderer's worker does). Any bytes render or are refused without a
// sanitizer report; a picture rendered keeps within the largest size allowed.

#include "platform/fileformats/Metafiles.h"
#include "testing/FuzzFiles.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFiles::put(QStringLiteral("t.wmf"), FuzzFiles::bytes(data, size));
    // As the viewer renders them: for a page of 400 x 300.
    if (const auto image = Metafiles::render(path, QSize(400, 300))) {
        if (image->isNull() || image->width() > Metafiles::MaxSide || image->height() > Metafiles::MaxSide ||
            image->width() > 400 || image->height() > 300)
            std::abort();
    }
    return 0;
}
