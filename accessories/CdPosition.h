#pragma once
// Positions and lengths of the CD audio device and what the player window
// shows of them. Plain functions: no Qt, no device.
//
// The device packs a position into one 32-bit word, lowest byte first: track,
// minutes into the track, seconds, frames. A track length is packed as
// minutes, seconds, frames, 0. Frames are ignored by the player window.

#include <array>
#include <cstdint>
#include <string>

namespace CdPosition {

using Packed = std::uint32_t;

constexpr int MaxTracks = 100;

// Lengths indexed by track number 1 to 100 (index 0 unused).
using TrackLengths = std::array<Packed, MaxTracks + 1>;

constexpr Packed packPosition(int track, int minutes, int seconds, int frames = 0)
{
    return Packed(track & 0xFF) | Packed(minutes & 0xFF) << 8 | Packed(seconds & 0xFF) << 16 |
           Packed(frames & 0xFF) << 24;
}
constexpr int positionTrack(Packed p)
{
    return int(p & 0xFF);
}
constexpr int positionMinutes(Packed p)
{
    return int(p >> 8 & 0xFF);
}
constexpr int positionSeconds(Packed p)
{
    return int(p >> 16 & 0xFF);
}
constexpr int positionFrames(Packed p)
{
    return int(p >> 24 & 0xFF);
}

constexpr Packed packLength(int minutes, int seconds, int frames = 0)
{
    return Packed(minutes & 0xFF) | Packed(seconds & 0xFF) << 8 | Packed(frames & 0xFF) << 16;
}
constexpr int lengthMinutes(Packed l)
{
    return int(l & 0xFF);
}
constexpr int lengthSeconds(Packed l)
{
    return int(l >> 8 & 0xFF);
}
constexpr int lengthFrames(Packed l)
{
    return int(l >> 16 & 0xFF);
}

// The start of track n: track n, every other byte 0.
constexpr Packed trackStart(int track)
{
    return packPosition(track, 0, 0, 0);
}

// Seconds from the start of the disc: the whole-second lengths of the tracks
// before track, plus minutes and seconds into it. Tracks out of the table's
// range count nothing.
int discSeconds(const TrackLengths& lengths, int track, int minutes, int seconds);

// The point at which "Repeat Current Selection" jumps back: the start of track
// in disc seconds plus its whole-second length, minus 2.
int repeatPoint(const TrackLengths& lengths, int track);

// The track number as the display shows it: decimal, no leading zeros.
std::string trackText(int track);
// Minutes and seconds as two digits each with ":" between: "04:07".
std::string timeText(int minutes, int seconds);

// The device's modes, numbered as the status names are.
enum class Mode { NotReady = 0, Stopped, Playing, Recording, Seeking, Paused, Open };

// The status line: " Paused" while the window's pause flag is set, otherwise
// a blank and the mode's name.
std::string statusText(Mode mode, bool paused);
inline const char* const LoadingTracksText = " Loading tracks";

// The colour of the display labels in each state of the window.
enum class DisplayState { Idle, Playing, Paused };
struct Rgb {
    int red, green, blue;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};
constexpr Rgb labelColour(DisplayState state)
{
    switch (state) {
    case DisplayState::Playing: return {0, 255, 0};
    case DisplayState::Paused: return {255, 255, 0};
    case DisplayState::Idle: break;
    }
    return {255, 0, 0};
}

}  // namespace CdPosition
