// libFuzzer target for disc images given by a cue sheet (read by libcdio): the
// input is the sheet; a small BIN file named in the seeds lies beside it. Any
// sheet opens as a disc or is refused with the program's error, without a
// sanitizer report.

#include "platform/Errors.h"
#include "platform/media/CdAudio.h"
#include "testing/FuzzFiles.h"

#include <QCoreApplication>

#include <cdio/logging.h>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    // libcdio warns on every open of a sheet; the log would fill the disc.
    cdio_loglevel_default = CDIO_LOG_ASSERT;
    // Two seconds of silence for the sheets that name "t.bin".
    FuzzFiles::put(QStringLiteral("t.bin"), QByteArray(2 * 75 * 2352, '\0'));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFiles::put(QStringLiteral("t.cue"), FuzzFiles::bytes(data, size));
    try {
        auto device = CdAudio::openImage(path);
        (void)device;
    } catch (const TessalyError&) {
    }
    return 0;
}
