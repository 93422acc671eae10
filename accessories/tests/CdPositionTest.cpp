#include "accessories/CdPosition.h"

#include <gtest/gtest.h>

using namespace CdPosition;

namespace {

TrackLengths lengthsOf(std::initializer_list<Packed> tracks)
{
    TrackLengths lengths{};
    int n = 1;
    for (Packed l : tracks)
        lengths[n++] = l;
    return lengths;
}

}  // namespace

TEST(CdPositionPacking, BytesLowestFirst)
{
    EXPECT_EQ(packPosition(1, 0, 0, 0), 1u);
    EXPECT_EQ(packPosition(3, 4, 7, 9), 0x09070403u);
    EXPECT_EQ(packLength(3, 20, 5), 0x00051403u);
    const Packed p = packPosition(12, 34, 56, 74);
    EXPECT_EQ(positionTrack(p), 12);
    EXPECT_EQ(positionMinutes(p), 34);
    EXPECT_EQ(positionSeconds(p), 56);
    EXPECT_EQ(positionFrames(p), 74);
    const Packed l = packLength(71, 59, 74);
    EXPECT_EQ(lengthMinutes(l), 71);
    EXPECT_EQ(lengthSeconds(l), 59);
    EXPECT_EQ(lengthFrames(l), 74);
    EXPECT_EQ(trackStart(2), 2u);
}

TEST(CdPositionArithmetic, DiscSecondsSumsEarlierTracksIgnoringFrames)
{
    const TrackLengths lengths = lengthsOf({packLength(3, 20, 70), packLength(4, 0, 30), packLength(1, 1)});
    struct Case { int track, minutes, seconds, expected; };
    const Case cases[] = {
        {1, 0, 0, 0},
        {1, 3, 7, 187},
        {2, 0, 0, 200},
        {2, 1, 5, 265},
        {3, 0, 0, 440},
        {3, 0, 59, 499},
        {4, 0, 0, 501},
    };
    for (const Case& c : cases)
        EXPECT_EQ(discSeconds(lengths, c.track, c.minutes, c.seconds), c.expected)
            << "track " << c.track << " " << c.minutes << ":" << c.seconds;
}

TEST(CdPositionArithmetic, RepeatPointTwoSecondsBeforeTrackEnd)
{
    // Track 2 of 4:00 after a 3:20 track 1.
    EXPECT_EQ(repeatPoint(lengthsOf({packLength(3, 20), packLength(4, 0)}), 2), 438);
    // A 4:00 track starting 100 seconds into the disc: 3:58 into the track.
    EXPECT_EQ(repeatPoint(lengthsOf({packLength(1, 40), packLength(4, 0)}), 2), 338);
    EXPECT_EQ(repeatPoint(lengthsOf({packLength(0, 3), packLength(0, 4), packLength(0, 5)}), 3), 10);
    // A table never read (the disc was already playing): every length zero.
    EXPECT_EQ(repeatPoint(TrackLengths{}, 5), -2);
    EXPECT_EQ(repeatPoint(TrackLengths{}, 0), -2);
}

TEST(CdPositionDisplay, TrackAndTimeTexts)
{
    EXPECT_EQ(trackText(3), "3");
    EXPECT_EQ(trackText(12), "12");
    EXPECT_EQ(trackText(0), "0");
    struct Case { int minutes, seconds; const char* expected; };
    const Case cases[] = {{4, 7, "04:07"}, {3, 7, "03:07"}, {0, 0, "00:00"}, {12, 59, "12:59"}, {74, 5, "74:05"}};
    for (const Case& c : cases)
        EXPECT_EQ(timeText(c.minutes, c.seconds), c.expected);
}

TEST(CdPositionDisplay, StatusTextPerModeAndPause)
{
    struct Case { Mode mode; const char* expected; };
    const Case cases[] = {
        {Mode::NotReady, " Not ready"}, {Mode::Stopped, " Stopped"}, {Mode::Playing, " Playing"},
        {Mode::Recording, " Recording"}, {Mode::Seeking, " Seeking"}, {Mode::Paused, " Paused"},
        {Mode::Open, " Open"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statusText(c.mode, false), c.expected);
        EXPECT_EQ(statusText(c.mode, true), " Paused") << "the pause flag wins over the mode";
    }
}

TEST(CdPositionDisplay, LabelColourPerState)
{
    EXPECT_EQ(labelColour(DisplayState::Idle), (Rgb{255, 0, 0}));
    EXPECT_EQ(labelColour(DisplayState::Playing), (Rgb{0, 255, 0}));
    EXPECT_EQ(labelColour(DisplayState::Paused), (Rgb{255, 255, 0}));
}
