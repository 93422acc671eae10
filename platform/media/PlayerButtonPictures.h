#pragma once
// The pictures of a media player bar's buttons, for every bar that stands for
// one: drawn here rather than taken from an icon theme, so that each bar looks
// the same on every desktop and a theme short of some media signs cannot leave
// a bar of mixed pictures. A picture is drawn on a 16 x 16 grid scaled to the
// requested size, in the palette's button-text colour; the disabled form is
// the style's greyed form of the same drawing.

#include <QIcon>
#include <QPalette>

namespace PlayerButtonPictures {

enum class Kind { Play, Pause, Stop, Next, Previous, Step, Back, Record, Eject };

// The icon of a button of the given kind, drawn at size x size pixels.
QIcon icon(Kind kind, int size, const QPalette& palette);

}  // namespace PlayerButtonPictures
