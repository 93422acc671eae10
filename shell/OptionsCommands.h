#pragma once
// The two commands of the Options menu that reach past one part of the main
// window: the options dialog, and the way back to the defaults.

class Bars;
class ButtonLook;
class Formatting;
class QWidget;
class StayOnTop;

// The dialog shows the bars and the file viewer's settings as they are; OK
// writes them to the settings file and shows or hides the bars.
void editOptions(QWidget* parent, Bars& bars);

// Once the user agrees: every bar shown, flat buttons, a normal window, the
// normal colours, and the default options written to the settings file.
void restoreDefaultOptions(QWidget* parent, Bars& bars, ButtonLook& look, StayOnTop& onTop, Formatting& formatting);
