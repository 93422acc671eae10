/*
 * Supplies the commands of the main window as constant tables and hands them out as spans.
 * buildMenus in TForm1 walks a menu table from top to bottom and turns depth into nesting, while
 * buildToolbar and buildFindPanel make one button per row. A row holds a pointer to a TForm1
 * method, so rows in different menus can share a handler, which gets the clicked item or button as
 * its sender. The names and numbers are lookup keys: the window finds "ShowToolbar1" or button 10
 * through them and uses the result directly, so a renamed row needs its lookups changed as well.
 */
#include "shell/CommandMap.h"

#include "shell/MainWindow.h"

namespace {

using F = TForm1;
// buildMenus leaves an item with this mark uncheckable, so connectHandler has no toggling of Qt's
// to undo before it runs the handler. Titles, separators and plain commands use it.
constexpr auto No = MenuEntry::NoMark;
// The item becomes checkable and starts without its mark. From then on the mark changes where code
// in TForm1 sets it, not by the click alone.
constexpr auto Off = MenuEntry::Unmarked;
// A start mark is a promise about the state the window is built in, because nothing reads the
// table again later. Left1 starts marked and buildToolbar presses button 12 to match; Flat1 starts
// marked and the buttons are built with auto-raise on. Change the one together with the other.
constexpr auto On = MenuEntry::Marked;

// clang-format off
const MenuEntry kMainMenu[] = {
    {0, "File1", "&File", "", nullptr, No},
    {1, "New1", "New", "Ctrl+N", &F::New1Click, No},
    {1, "Open1", "Open", "Ctrl+O", &F::Open1Click, No},
    {1, "Insert1", "Insert", "Ctrl+I", &F::Insert1Click, No},
    {1, "SendFile1", "Send File", "F4", &F::SendFile1Click, No},
    {1, "Reopen2", "Reopen", "", nullptr, No},  // its submenu lists the files last used,
    {1, "-", "", "", nullptr, No},
    {1, "Save1", "Save", "Ctrl+S", &F::Save1Click, No},
    {1, "SaveAs1", "Save As", "F12", &F::SaveAs1Click, No},
    {1, "-", "", "", nullptr, No},
    {1, "Print1", "Print", "Ctrl+P", &F::Print1Click, No},
    {1, "PrinterSetup1", "Printer Setup", "F5", &F::PrinterSetup1Click, No},
    {1, "-", "", "", nullptr, No},
    {1, "Exit1", "Exit", "Alt+X", &F::Exit1Click, No},

    {0, "Edit1", "&Edit", "", nullptr, No},
    {1, "Undo1", "Undo", "Ctrl+Z", &F::Undo1Click, No},
    {1, "-", "", "", nullptr, No},
    {1, "Cut1", "Cut", "Ctrl+X", &F::Cut1Click, No},
    {1, "Copy1", "Copy", "Ctrl+C", &F::Copy1Click, No},
    {1, "Paste1", "Paste", "Ctrl+V", &F::Paste1Click, No},
    {1, "Delete1", "Delete", "Del", &F::Delete1Click, No},
    {1, "-", "", "", nullptr, No},
    {1, "SelectAll1", "Select All", "Ctrl+A", &F::SelectAll1Click, No},
    {1, "TimeDate1", "Time / Date", "", nullptr, No},
    {2, "Date1", "Date", "Ctrl+F6", &F::Date1Click, No},
    {2, "Time1", "Time", "Ctrl+F7", &F::Time1Click, No},
    {2, "DateAndTime1", "Date And Time", "Ctrl+F8", &F::DateAndTime1Click, No},
    {1, "Clear1", "Clear", "", nullptr, No},
    {2, "Clipboard1", "Clipboard", "", &F::Clipboard1Click, No},
    {2, "Document1", "Document", "", &F::Document1Click, No},

    {0, "Text1", "&Text", "", nullptr, No},
    {1, "Left1", "Left", "", &F::Align, On},
    {1, "Right1", "Right", "", &F::Align, Off},
    {1, "Center1", "Center", "", &F::Align, Off},
    {1, "-", "", "", nullptr, No},
    {1, "WordWrap1", "Word Wrap", "Ctrl+W", &F::WordWrap1Click, On},
    {1, "Font1", "Font", "Ctrl+F", &F::Font1Click, No},
    {1, "Colours1", "Colours", "", nullptr, No},
    {2, "BackgroundColor1", "Background Color", "", &F::BackgroundColor1Click, No},
    {2, "TextColor1", "Text Color", "", &F::TextColor1Click, No},
    {1, "LargerFont1", "Larger Font", "F9", &F::LargerFont1Click, No},
    {1, "SmallerFont1", "Smaller Font", "F10", &F::SmallerFont1Click, No},
    {1, "Convert1", "Convert", "", nullptr, No},
    {2, "AllLowercase1", "All Lowercase", "", &F::AllLowercase1Click, No},
    {2, "AllUppercase1", "All Uppercase", "", &F::AllUppercase1Click, No},
    {2, "SelectedLowerCase1", "Selected LowerCase", "", &F::SelectedLowerCase1Click, No},
    {2, "SelectedUppercase1", "Selected Uppercase", "", &F::SelectedUppercase1Click, No},
    {1, "-", "", "", nullptr, No},
    {1, "ReadOnly1", "Read Only", "Ctrl+9", &F::ReadOnly1Click, Off},

    {0, "View1", "&View", "", nullptr, No},
    {1, "NormalColors1", "Normal Colors", "Ctrl+1", &F::NormalColors1Click, No},
    {1, "BlackOnGray1", "Black On Gray", "Ctrl+2", &F::BlackOnGray1Click, No},
    {1, "WhiteOnBlue1", "White On Blue", "Ctrl+3", &F::WhiteOnBlue1Click, No},

    {0, "Options1", "&Options", "", &F::Options1Click, No},
    {1, "EditTessalyOptions1", "Edit Tessaly Options", "F11", &F::EditTessalyOptions1Click, No},
    {1, "Buttons1", "Buttons", "", nullptr, No},
    {2, "Normal1", "Normal", "", &F::Normal1Click, Off},
    {2, "Flat1", "Flat", "", &F::Flat1Click, On},
    {1, "StayOnTop1", "Stay On Top", "Ctrl+4", &F::StayOnTop1Click, Off},
    {1, "-", "", "", nullptr, No},
    {1, "ShowToolbar1", "Show Toolbar", "Ctrl+5", &F::ShowToolbar1Click, On},
    {1, "ShowHints1", "Show Hints", "Ctrl+6", &F::ShowHints1Click, On},
    {1, "ShowStatusbar1", "Show Statusbar", "Ctrl+7", &F::ShowStatusbar1Click, On},
    {1, "-", "", "", nullptr, No},
    {1, "DefaultOptions1", "Default Options", "", &F::DefaultOptions1Click, No},

    {0, "Execute1", "Exe&cute", "", nullptr, No},
    {1, "Notepad1", "Notepad", "", &F::Notepad1Click, No},
    {1, "MSDOSPrompt1", "MS-DOS Prompt", "", &F::MSDOSPrompt1Click, No},
    {1, "Wordpad1", "Wordpad", "", &F::Wordpad1Click, No},
    {1, "WindowsExplorer1", "Windows Explorer", "", &F::WindowsExplorer1Click, No},
    {1, "Calculator1", "Calculator", "", &F::Calculator1Click, No},
    {1, "Paint1", "Paint", "", &F::Paint1Click, No},
    {1, "VolumeControl1", "Volume Control", "", &F::VolumeControl1Click, No},
    {1, "CDPlayer1", "CD Player", "", &F::CDPlayer1Click, No},
    {1, "SoundRecorder1", "Sound Recorder", "", &F::SoundRecorder1Click, No},
    {1, "ControlPanel1", "Control Panel", "", nullptr, No},
    {2, "AccessibilityProperties1", "Accessibility Properties", "", &F::AccessibilityProperties1Click, No},
    {2, "AddRemoveProgramProperties1", "Add/Remove Program Properties", "", &F::AddRemoveProgramProperties1Click, No},
    {2, "DisplayProperties1", "Display Properties", "", &F::DisplayProperties1Click, No},
    {2, "RegionalSettingsProperties1", "Regional Settings Properties", "", &F::RegionalSettingsProperties1Click, No},
    {2, "JoystickProperties1", "Joystick Properties", "", &F::JoystickProperties1Click, No},
    {2, "MouseProperties1", "Mouse Properties", "", &F::MouseProperties1Click, No},
    {2, "MultimediaProperties1", "Multimedia Properties", "", &F::MultimediaProperties1Click, No},
    {2, "ModemsProperties1", "Modems Properties", "", &F::ModemsProperties1Click, No},
    {2, "SystemProperties1", "System Properties", "", &F::SystemProperties1Click, No},
    {2, "TimeDateProperties1", "Time / Date Properties", "", &F::TimeDateProperties1Click, No},
    {1, "Scandisk1", "Scandisk", "", &F::Scandisk1Click, No},
    {1, "DriveSpace1", "Drive Space", "", &F::DriveSpace1Click, No},
    {1, "Mem1", "Mem", "", &F::Mem1Click, No},
    {1, "Charmap1", "Charmap", "", &F::Charmap1Click, No},
    {1, "Registry1", "Registry", "", &F::Registry1Click, No},
    {1, "OpenControlPanel1", "Open Control Panel", "", &F::OpenControlPanel1Click, No},
    {1, "-", "", "", nullptr, No},
    {1, "MyIp1", "My Ip", "Alt+F1", &F::MyIp1Click, No},
    {1, "Calculator2", "Calculator", "Alt+F2", &F::Calculator2Click, No},
    {1, "CdPlayer2", "Cd Player", "", &F::CdPlayer2Click, No},
    {1, "Calendar1", "Calendar", "", &F::Calendar1Click, No},
    {1, "FileInspector1", "File Inspector", "", &F::FileInspector1Click, No},
    {1, "IcoToBmpConverter1", "Ico To Bmp Converter", "", &F::IcoToBmpConverter1Click, No},

    {0, "Help1", "&Help", "", nullptr, No},
    {1, "VisitTessalyHomePage1", "Visit Tessaly Home Page", "", &F::VisitTessalyHomePage1Click, No},
    {1, "EmailAuthor1", "E-mail Author", "", &F::EmailAuthor1Click, No},
    {1, "-", "", "", nullptr, No},
    {1, "About1", "About Tessaly", "F12", &F::About1Click, No},
};

// Shown on a right click on the toolbar panel. The rows have depth 0 and go straight into the
// popup, since a context menu has no bar to hold titles. ShowHints2 runs the same handler as
// ShowHints1 of the main menu; that handler flips the mark of the item it was sent from, so the
// two marks are separate states, and applyBars is where they are set alike.
const MenuEntry kToolbarMenu[] = {
    {0, "ShowHints2", "Show Hints", "", &F::ShowHints1Click, On},
    {0, "Hide1", "Hide", "", &F::Hide1Click, No},
};

// Shown on a right click in the document. The three menus put their items into one map keyed by
// name, so a command that is repeated here needs a name of its own: Calculator1 and Calculator2
// are taken by the main menu, hence Calculator3 and Calculator4. A repeated name would replace the
// earlier item in the map. Separators may all be called "-" because they are not put there. Depth
// grows by one below an entry that opens a submenu: Execute2 is 0, ControlPanel2 is 1 and its own
// items are 2.
const MenuEntry kEditorMenu[] = {
    {0, "Undo2", "Undo", "Ctrl+Z", &F::Undo1Click, No},
    {0, "-", "", "", nullptr, No},
    {0, "Cut2", "Cut", "Ctrl+X", &F::Cut1Click, No},
    {0, "Copy2", "Copy", "Ctrl+C", &F::Copy1Click, No},
    {0, "Paste2", "Paste", "Ctrl+V", &F::Paste1Click, No},
    {0, "Delete2", "Delete", "Del", &F::Delete1Click, No},
    {0, "SelectAll2", "Select All", "Ctrl+A", &F::SelectAll1Click, No},
    {0, "-", "", "", nullptr, No},
    {0, "Align1", "Align", "", nullptr, No},
    {1, "Left2", "Left", "", &F::Align3, Off},
    {1, "Right2", "Right", "", &F::Align3, Off},
    {1, "Center2", "Center", "", &F::Align3, Off},
    {0, "Font2", "Font", "Ctrl+F", &F::Font1Click, No},
    {0, "WordWrap2", "Word Wrap", "Ctrl+W", &F::WordWrap1Click, No},
    {0, "Color1", "Color", "", nullptr, No},
    {1, "BackgroundColor2", "Background Color", "", &F::BackgroundColor1Click, No},
    {1, "TextColor2", "Text Color", "", &F::TextColor1Click, No},
    {0, "LargerFont2", "Larger Font", "F9", &F::LargerFont1Click, No},
    {0, "SmallerFont2", "Smaller Font", "F10", &F::SmallerFont1Click, No},
    {0, "Convert2", "Convert", "", nullptr, No},
    {1, "AllLowercase2", "All Lowercase", "", &F::AllLowercase1Click, No},
    {1, "AllUppercase2", "All Uppercase", "", &F::AllUppercase1Click, No},
    {1, "SelectedLowerCase2", "Selected LowerCase", "", &F::SelectedLowerCase1Click, No},
    {1, "SelectedUppercase2", "Selected Uppercase", "", &F::SelectedUppercase1Click, No},
    {0, "TimeDate2", "Time / Date", "", nullptr, No},
    {1, "Date2", "Date", "Ctrl+F6", &F::Date1Click, No},
    {1, "Time2", "Time", "Ctrl+F7", &F::Time1Click, No},
    {1, "DateAndTime2", "Date And Time", "Ctrl+F8", &F::DateAndTime1Click, No},
    {0, "-", "", "", nullptr, No},
    {0, "EditTessalyOptions2", "Edit Tessaly Options", "F11", &F::EditTessalyOptions1Click, No},
    {0, "View2", "View", "", nullptr, No},
    {1, "NormalColors2", "Normal Colors", "Ctrl+1", &F::NormalColors1Click, No},
    {1, "BlackOnGray2", "Black On Gray", "Ctrl+2", &F::BlackOnGray1Click, No},
    {1, "WhiteOnBlue2", "White On Blue", "Ctrl+3", &F::WhiteOnBlue1Click, No},
    {0, "Buttons2", "Buttons", "", nullptr, No},
    {1, "Normal2", "Normal", "", &F::ButtonState2, Off},
    {1, "Flat2", "Flat", "", &F::ButtonState2, On},
    {0, "StayOnTop2", "Stay On Top", "Ctrl+4", &F::StayOnTop1Click, Off},
    {0, "Show1", "Show", "", nullptr, No},
    {1, "ShowToolbar2", "Show Toolbar", "Ctrl+5", &F::ShowToolbar1Click, On},
    {1, "ShowHints3", "Show Hints", "Ctrl+6", &F::ShowHints1Click, On},
    {1, "ShowStatusbar2", "Show Statusbar", "Ctrl+7", &F::ShowStatusbar1Click, On},
    {0, "-", "", "", nullptr, No},
    {0, "Insert2", "Insert", "", &F::Insert1Click, No},
    {0, "SendFile2", "Send File", "", &F::SendFile1Click, No},
    {0, "Execute2", "Execute", "", nullptr, No},
    {1, "Notepad2", "Notepad", "", &F::Notepad1Click, No},
    {1, "MSDOSPrompt2", "MS-DOS Prompt", "", &F::MSDOSPrompt1Click, No},
    {1, "Wordpad2", "Wordpad", "", &F::Wordpad1Click, No},
    {1, "WindowsExplorer2", "Windows Explorer", "", &F::WindowsExplorer1Click, No},
    {1, "Calculator3", "Calculator", "", &F::Calculator1Click, No},
    {1, "Paint2", "Paint", "", &F::Paint1Click, No},
    {1, "VolumeControl2", "Volume Control", "", &F::VolumeControl1Click, No},
    {1, "CDPlayer3", "CD Player", "", &F::CDPlayer1Click, No},
    {1, "SoundRecorder2", "Sound Recorder", "", &F::SoundRecorder1Click, No},
    {1, "ControlPanel2", "Control Panel", "", nullptr, No},
    {2, "AccessibilityProperties2", "Accessibility Properties", "", &F::AccessibilityProperties1Click, No},
    {2, "AddRemoveProgramProperties2", "Add/Remove Program Properties", "", &F::AddRemoveProgramProperties1Click, No},
    {2, "DisplayProperties2", "Display Properties", "", &F::DisplayProperties1Click, No},
    {2, "RegionalSettingsProperties2", "Regional Settings Properties", "", &F::RegionalSettingsProperties1Click, No},
    {2, "JoystickProperties2", "Joystick Properties", "", &F::JoystickProperties1Click, No},
    {2, "MouseProperties2", "Mouse Properties", "", &F::MouseProperties1Click, No},
    {2, "MultimediaProperties2", "Multimedia Properties", "", &F::MultimediaProperties1Click, No},
    {2, "ModemsProperties2", "Modems Properties", "", &F::ModemsProperties1Click, No},
    {2, "SystemProperties2", "System Properties", "", &F::SystemProperties1Click, No},
    {2, "TimeDateProperties2", "Time / Date Properties", "", &F::TimeDateProperties1Click, No},
    {1, "Scandisk2", "Scandisk", "", &F::Scandisk1Click, No},
    {1, "DriveSpace2", "Drive Space", "", &F::DriveSpace1Click, No},
    {1, "Mem2", "Mem", "", &F::Mem1Click, No},
    {1, "Registry2", "Registry", "", &F::Registry1Click, No},
    {1, "OpenControlPanel2", "Open Control Panel", "", &F::OpenControlPanel1Click, No},
    {1, "-", "", "", nullptr, No},
    {1, "MyIp2", "My Ip", "Alt+F1", &F::MyIp1Click, No},
    {1, "Calculator4", "Calculator", "Alt+F2", &F::Calculator4Click, No},
    {1, "CdPlayer4", "Cd Player", "", &F::CdPlayer2Click, No},
};

// Makes the tool button checkable, so Qt itself flips its pressed state on a click, before the
// handler runs. The alignment buttons 12 to 14 and the format buttons 15 to 19 need this to show a
// state.
constexpr bool Latching = true;
// The button springs back after the click and has no state for other code to read or set.
constexpr bool Plain = false;

// Positions are pixels within the toolbar panel, and a button is 25 pixels square. With the usual
// step of 32 a gap of 7 remains: the first button covers 8 to 32 and the second starts at 40. The
// lower row starts at 192 because the font name, font size and up-down controls fill that row up
// to 182. Its buttons end at 48 + 25 = 73, within the panel's fixed height of 81. The order of the
// rows is free, but the numbers are not: TForm1 asks for 3 and 10 to enable them and passes 12 to
// 19 to the formatting code.
const ToolbarEntry kToolbar[] = {
    {1, 8, 16, "document-new", "New", &F::New1Click, Plain},
    {2, 40, 16, "document-open", "Open", &F::Open1Click, Plain},
    {3, 72, 16, "document-save", "Save", &F::Save1Click, Plain},
    {4, 104, 16, "document-print", "Print", &F::Print1Click, Plain},
    {5, 136, 16, "preferences-desktop-font", "Font", &F::Font1Click, Plain},
    {7, 168, 16, "edit-cut", "Cut", &F::Cut1Click, Plain},
    {8, 200, 16, "edit-copy", "Copy", &F::Copy1Click, Plain},
    {9, 232, 16, "edit-paste", "Paste", &F::Paste1Click, Plain},
    {10, 264, 16, "edit-undo", "Undo", &F::Undo1Click, Plain},
    {11, 296, 16, "edit-delete", "Delete", &F::Delete1Click, Plain},
    {12, 328, 16, "format-justify-left", "Align Left", &F::Align2, Latching},
    {13, 360, 16, "format-justify-center", "Align Center", &F::Align2, Latching},
    {14, 392, 16, "format-justify-right", "Align Right", &F::Align2, Latching},
    {20, 424, 16, "edit-find", "Find", &F::SpeedButton20Click, Plain},
    {15, 192, 48, "format-text-bold", "Bold", &F::SpeedButton15Click, Latching},
    {16, 224, 48, "format-text-italic", "Italic", &F::SpeedButton16Click, Latching},
    {17, 256, 48, "format-text-underline", "Underline", &F::SpeedButton17Click, Latching},
    {18, 288, 48, "format-text-strikethrough", "Strike Out", &F::SpeedButton18Click, Latching},
    {19, 320, 48, "format-list-unordered", "Bullets", &F::SpeedButton19Click, Latching},
    {21, 352, 48, "zoom-in", "Larger Font", &F::LargerFont1Click, Plain},
    {22, 384, 48, "zoom-out", "Smaller Font", &F::SmallerFont1Click, Plain},
    {24, 424, 48, "help-about", "About Tessaly", &F::About1Click, Plain},
};

// These numbers share one map with the toolbar's, so 23, 25 and 6 must stay unused in the table
// above. The buttons start at 400, just right of the replace box, which ends at 273 + 120 = 393,
// and the last one ends at 43 + 17 = 60 within a panel 64 high. The right edge of the wider two,
// 400 + 113 = 513, goes into the smallest width the window allows.
const FindPanelEntry kFindPanel[] = {
    {23, "Find Next", 400, 3, 65, 17, &F::SpeedButton23Click},
    {25, "Replace && Find Next", 400, 24, 113, 17, &F::SpeedButton25Click},
    {6, "Replace Remaining", 400, 43, 113, 17, &F::SpeedButton6Click},
};
// clang-format on

}  // namespace

// Gives the menu bar's table. The first row at depth 0 and the later ones are titles, and each
// must be followed by a deeper row: buildMenus has no root menu here, so a title without items
// would have no menu to be added to.
std::span<const MenuEntry> mainMenuItems()
{
    // The span is a view of the array and copies nothing. The array has static storage, so the
    // view and the text pointers in its rows stay valid until the program ends, and the length
    // comes from the array type, so a new row needs no count to be kept in step.
    return kMainMenu;
}

// Gives the rows for the popup of the toolbar panel. buildMenus passes that popup as the root, so
// rows at depth 0 may be plain items here, unlike in the menu bar's table.
std::span<const MenuEntry> toolbarMenuItems()
{
    return kToolbarMenu;
}

// Gives the rows for the popup of the document. They are built last, after those of the menu bar
// and the toolbar popup, into the same map of names.
std::span<const MenuEntry> editorMenuItems()
{
    return kEditorMenu;
}

// Read once, when buildToolbar runs. Later changes such as a disabled Save button or flat edges
// are made on the widgets and not reflected here.
std::span<const ToolbarEntry> toolbarButtons()
{
    return kToolbar;
}

// Read by buildFindPanel after the toolbar's buttons exist. It adds these buttons to the same list
// and then sorts that list by number, so the order of the rows here decides nothing but the order
// of creation.
std::span<const FindPanelEntry> findPanelButtons()
{
    return kFindPanel;
}
