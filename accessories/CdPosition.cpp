#include "accessories/CdPosition.h"

#include <cstdio>

namespace CdPosition {

namespace {

int wholeSeconds(Packed length)
{
    return lengthMinutes(length) * 60 + lengthSeconds(length);
}

}  // namespace

int discSeconds(const TrackLengths& lengths, int track, int minutes, int seconds)
{
    int total = 0;
    for (int n = 1; n < track && n <= MaxTracks; ++n)
        total += wholeSeconds(lengths[n]);
    return total + minutes * 60 + seconds;
}

int repeatPoint(const TrackLengths& lengths, int track)
{
    const int length = track >= 1 && track <= MaxTracks ? wholeSeconds(lengths[track]) : 0;
    return discSeconds(lengths, track, 0, 0) + length - 2;
}

std::string trackText(int track)
{
    return std::to_string(track);
}

std::string timeText(int minutes, int seconds)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes, seconds);
    return text;
}

std::string statusText(Mode mode, bool paused)
{
    if (paused)
        return " Paused";
    static const char* const names[] = {"Not ready", "Stopped", "Playing", "Recording", "Seeking", "Paused", "Open"};
    const int index = int(mode);
    return std::string(" ") + (index >= 0 && index < 7 ? names[index] : "");
}

}  // namespace CdPosition
