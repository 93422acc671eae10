// libFuzzer target for disc images, from the cue sheet to the audio sectors:
// the input is a sheet and the BIN file it names ("t.bin"), both fuzzed (two
// bytes give the sheet's length, little-endian; the sheet follows, the rest is
// the BIN). The sheet is opened by the player's own entry; a disc it accepts
// is asked for its tracks and their lengths, and every audio track's sectors
// are read as the player reads them while playing (libcdio, a fifth of a
// second at a time), up to a few seconds a track. Any input opens or is
// refused with the program's error, without a sanitizer report.

#include "platform/Errors.h"
#include "platform/media/CdAudio.h"
#include "testing/FuzzFiles.h"

#include <QCoreApplication>

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int SectorsAtOnce = 75 / 5;
constexpr lsn_t LongestRead = 5 * 75;

void readAudioSectors(const QString& sheet)
{
    CdIo_t* cdio = cdio_open(QFile::encodeName(sheet).constData(), DRIVER_BINCUE);
    if (!cdio)
        return;
    std::vector<char> buffer(std::size_t(SectorsAtOnce) * CDIO_CD_FRAMESIZE_RAW);
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    for (track_t t = first; count != CDIO_INVALID_TRACK && t < first + count; ++t) {
        if (cdio_get_track_format(cdio, t) != TRACK_FORMAT_AUDIO)
            continue;
        const lsn_t start = cdio_get_track_lsn(cdio, t);
        const lsn_t last = cdio_get_track_last_lsn(cdio, t);
        if (start == CDIO_INVALID_LSN || last == CDIO_INVALID_LSN)
            continue;
        for (lsn_t at = start; at <= last && at - start < LongestRead; at += SectorsAtOnce) {
            const auto n = unsigned(std::min<lsn_t>(SectorsAtOnce, last - at + 1));
            (void)cdio_read_audio_sectors(cdio, buffer.data(), at, n);
        }
    }
    cdio_destroy(cdio);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    // libcdio warns on every open of a sheet; the log would fill the disc.
    cdio_loglevel_default = CDIO_LOG_ASSERT;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t sheetLength = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
    FuzzFiles::put(QStringLiteral("t.bin"), FuzzFiles::bytes(data + 2 + sheetLength, size - 2 - sheetLength));
    const QString path = FuzzFiles::put(QStringLiteral("t.cue"), FuzzFiles::bytes(data + 2, sheetLength));
    try {
        auto device = CdAudio::openImage(path);
        for (int track = 1; track <= device->trackCount(); ++track)
            (void)device->trackLength(track);
        (void)device->position();
        (void)device->mode();
    } catch (const TessalyError&) {
        return 0;
    }
    readAudioSectors(path);
    return 0;
}
