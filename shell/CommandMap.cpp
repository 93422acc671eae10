#include "shell/CommandMap.h"

#include "accessories/AboutBox.h"
#include "accessories/Calendar.h"
#include "accessories/CdPlayer.h"
#include "accessories/FileViewer.h"
#include "accessories/IconConverter.h"
#include "calc/CalculatorWindow.h"
#include "editing/EditCommands.h"
#include "editing/FindReplace.h"
#include "editing/Formatting.h"
#include "platform/document/DocumentControl.h"
#include "shell/Bars.h"
#include "shell/ButtonLook.h"
#include "shell/ColorDialog.h"
#include "shell/DocumentFiles.h"
#include "shell/FindDirection.h"
#include "shell/MenuMarks.h"
#include "shell/OptionsCommands.h"
#include "shell/StayOnTop.h"
#include "tools/HelpLinks.h"
#include "tools/IpReport.h"
#include "tools/ProgramLauncher.h"

#include <QAction>
#include <QKeySequence>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

using T = CommandTargets;
using EditCommands::LetterCase;
using L = LaunchTable::Command;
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

// The handlers, each the one step its item stands for. The items of the
// context menus that repeat a menu-bar item run the menu bar's handler,
// unless their row names one of their own.
// clang-format off
void New1Click(const T& t, QObject*) { t.files->newDocument(); }
void Open1Click(const T& t, QObject*) { t.files->open(); }
void Insert1Click(const T& t, QObject*) { t.files->insertFile(); }
void SendFile1Click(const T& t, QObject*) { t.files->sendFile(); }
void Save1Click(const T& t, QObject*) { t.files->save(); }
void SaveAs1Click(const T& t, QObject*) { t.files->saveAs(); }
void Print1Click(const T& t, QObject*) { t.files->print(); }
void PrinterSetup1Click(const T& t, QObject*) { t.files->printerSetup(); }
void Exit1Click(const T& t, QObject*) { t.window->close(); }

void Undo1Click(const T& t, QObject*) { EditCommands::undoInFocus(t.window); }
void Cut1Click(const T& t, QObject*) { EditCommands::cut(*t.document); }
void Copy1Click(const T& t, QObject*) { EditCommands::copy(*t.document); }
void Paste1Click(const T& t, QObject*) { EditCommands::paste(*t.document); }
void Delete1Click(const T& t, QObject*) { EditCommands::deleteSelection(*t.document); }
void SelectAll1Click(const T& t, QObject*) { EditCommands::selectAll(*t.document); }
void Date1Click(const T& t, QObject*) { EditCommands::insertAsTyped(*t.document, EditCommands::shortDateText()); }
void Time1Click(const T& t, QObject*) { EditCommands::insertAsTyped(*t.document, EditCommands::timeText()); }
void DateAndTime1Click(const T& t, QObject*) { EditCommands::insertAsTyped(*t.document, EditCommands::dateAndTimeText()); }
void Clipboard1Click(const T&, QObject*) { EditCommands::clearClipboard(); }
void Document1Click(const T& t, QObject*) { EditCommands::clearDocument(*t.document); }

// Each menu keeps its own alignment marks, and the toolbar its pressed button.
void Align(const T& t, QObject* s) { EditCommands::alignFromMenu(*t.document, {t.item("Left1"), t.item("Right1"), t.item("Center1")}, s); }
void WordWrap1Click(const T& t, QObject*) { t.item("WordWrap1")->setChecked(EditCommands::toggleWordWrap(*t.document)); }
void Font1Click(const T& t, QObject*) { t.formatting->chooseFont(); }
void BackgroundColor1Click(const T& t, QObject*) { chooseBackgroundColor(t.window, *t.document); }
void TextColor1Click(const T& t, QObject*) { chooseTextColor(t.window, *t.document, *t.formatting); }
void LargerFont1Click(const T& t, QObject*) { t.formatting->largerFont(); }
void SmallerFont1Click(const T& t, QObject*) { t.formatting->smallerFont(); }
void AllLowercase1Click(const T& t, QObject*) { EditCommands::convertDocument(*t.document, LetterCase::Lower); }
void AllUppercase1Click(const T& t, QObject*) { EditCommands::convertDocument(*t.document, LetterCase::Upper); }
void SelectedLowerCase1Click(const T& t, QObject*) { EditCommands::convertSelection(*t.document, LetterCase::Lower); }
void SelectedUppercase1Click(const T& t, QObject*) { EditCommands::convertSelection(*t.document, LetterCase::Upper); }
void ReadOnly1Click(const T& t, QObject* s) { if (const auto readOnly = flippedMark(s)) t.document->setReadOnly(*readOnly); }

void NormalColors1Click(const T& t, QObject*) { t.formatting->normalColors(); }
void BlackOnGray1Click(const T& t, QObject*) { t.formatting->blackOnGray(); }
void WhiteOnBlue1Click(const T& t, QObject*) { t.formatting->whiteOnBlue(); }

// Runs when the Options menu opens, and before any of its items' shortcuts acts.
void Options1Click(const T& t, QObject*) { t.bars->rereadMarks(); }
void EditTessalyOptions1Click(const T& t, QObject*) { editOptions(t.window, *t.bars); }
void Normal1Click(const T& t, QObject*) { t.buttonLook->chooseInMenuBar(false); }
void Flat1Click(const T& t, QObject*) { t.buttonLook->chooseInMenuBar(true); }
void StayOnTop1Click(const T& t, QObject* s) { t.stayOnTop->followMark(s); }
void ShowToolbar1Click(const T& t, QObject* s) { t.bars->showFromMark(Bars::Toolbar, s); }
void ShowHints1Click(const T& t, QObject* s) { t.bars->showFromMark(Bars::Hints, s); }
void ShowStatusbar1Click(const T& t, QObject* s) { t.bars->showFromMark(Bars::StatusLine, s); }
void DefaultOptions1Click(const T& t, QObject*) { restoreDefaultOptions(t.window, *t.bars, *t.buttonLook, *t.stayOnTop, *t.formatting); }

// Each accessory window is created for one use, shown modally and freed afterwards.
void MyIp1Click(const T& t, QObject*) { showIpReport(t.window); }
void Calculator2Click(const T& t, QObject*) { runCalculator(t.window); }
void CdPlayer2Click(const T& t, QObject*) { runCdPlayer(t.window); }
void Calendar1Click(const T& t, QObject*) { runCalendar(t.window); }
void FileInspector1Click(const T& t, QObject*) { runFileViewer(t.window); }
void IcoToBmpConverter1Click(const T& t, QObject*) { runIconConverter(t.window); }

void VisitTessalyHomePage1Click(const T&, QObject*) { visitHomePage(); }
void EmailAuthor1Click(const T&, QObject*) { emailAuthor(); }
void About1Click(const T& t, QObject*) { runAboutBox(t.window); }

void Hide1Click(const T& t, QObject*) { t.bars->hideToolbar(); }

void Align3(const T& t, QObject* s) { EditCommands::alignFromMenu(*t.document, {t.item("Left2"), t.item("Right2"), t.item("Center2")}, s); }
void ButtonState2(const T& t, QObject* s) { t.buttonLook->chooseInEditorMenu(s); }
void Calculator4Click(const T& t, QObject* s) { Calculator2Click(t, s); }

void Align2(const T& t, QObject* s) { EditCommands::alignFromButtons(*t.document, {t.button(12), t.button(13), t.button(14)}, s); }
void SpeedButton20Click(const T& t, QObject*) { t.findPanel->focusFindBox(); }
void SpeedButton15Click(const T& t, QObject*) { t.formatting->toggleBold(); }
void SpeedButton16Click(const T& t, QObject*) { t.formatting->toggleItalic(); }
void SpeedButton17Click(const T& t, QObject*) { t.formatting->toggleUnderline(); }
void SpeedButton18Click(const T& t, QObject*) { t.formatting->toggleStrikeOut(); }
void SpeedButton19Click(const T& t, QObject*) { t.formatting->toggleBullets(); }

void SpeedButton23Click(const T& t, QObject*) { t.findPanel->findNext(); }
void SpeedButton25Click(const T& t, QObject*) { t.findPanel->replaceAndFindNext(); }
void SpeedButton6Click(const T& t, QObject*) { t.findPanel->replaceRemaining(); }
void FindUpwardsOnce(const T& t, QObject*) { findNextUpwards(*t.findPanel, *t.searchUp); }
// From the find box the keys leave the focus there: Enter again finds the next
// occurrence instead of typing a break over the one found.
void FindFromFindBox(const T& t, QObject* s) { SpeedButton23Click(t, s); t.findPanel->returnFocusToFindBox(); }
void BackToTheDocument(const T& t, QObject*) { t.document->setFocus(Qt::ShortcutFocusReason); }
void FindUpwardsFromFindBox(const T& t, QObject* s) { FindUpwardsOnce(t, s); t.findPanel->returnFocusToFindBox(); }

constexpr MenuEntry kMainMenu[] = {
    {0, "File1", "&File", "", nullptr, No},
    {1, "New1", "New", "Ctrl+N", New1Click, No},
    {1, "Open1", "Open", "Ctrl+O", Open1Click, No},
    {1, "Insert1", "Insert", "Ctrl+I", Insert1Click, No},
    {1, "SendFile1", "Send File", "F4", SendFile1Click, No},
    {1, "Reopen2", "Reopen", "", nullptr, No},  // its submenu lists the files last used
    {1, "-", "", "", nullptr, No},
    {1, "Save1", "Save", "Ctrl+S", Save1Click, No},
    {1, "SaveAs1", "Save As", "F12", SaveAs1Click, No},
    {1, "-", "", "", nullptr, No},
    {1, "Print1", "Print", "Ctrl+P", Print1Click, No},
    {1, "PrinterSetup1", "Printer Setup", "F5", PrinterSetup1Click, No},
    {1, "-", "", "", nullptr, No},
    {1, "Exit1", "Exit", "Alt+X", Exit1Click, No},

    {0, "Edit1", "&Edit", "", nullptr, No},
    {1, "Undo1", "Undo", "Ctrl+Z", Undo1Click, No},
    {1, "-", "", "", nullptr, No},
    {1, "Cut1", "Cut", "Ctrl+X", Cut1Click, No},
    {1, "Copy1", "Copy", "Ctrl+C", Copy1Click, No},
    {1, "Paste1", "Paste", "Ctrl+V", Paste1Click, No},
    {1, "Delete1", "Delete", "Del", Delete1Click, No},
    {1, "-", "", "", nullptr, No},
    {1, "SelectAll1", "Select All", "Ctrl+A", SelectAll1Click, No},
    {1, "TimeDate1", "Time / Date", "", nullptr, No},
    {2, "Date1", "Date", "Ctrl+F6", Date1Click, No},
    {2, "Time1", "Time", "Ctrl+F7", Time1Click, No},
    {2, "DateAndTime1", "Date And Time", "Ctrl+F8", DateAndTime1Click, No},
    {1, "Clear1", "Clear", "", nullptr, No},
    {2, "Clipboard1", "Clipboard", "", Clipboard1Click, No},
    {2, "Document1", "Document", "", Document1Click, No},

    {0, "Text1", "&Text", "", nullptr, No},
    {1, "Left1", "Left", "", Align, On},
    {1, "Right1", "Right", "", Align, Off},
    {1, "Center1", "Center", "", Align, Off},
    {1, "-", "", "", nullptr, No},
    {1, "WordWrap1", "Word Wrap", "Ctrl+W", WordWrap1Click, On},
    {1, "Font1", "Font", "Ctrl+F", Font1Click, No},
    {1, "Colours1", "Colours", "", nullptr, No},
    {2, "BackgroundColor1", "Background Color", "", BackgroundColor1Click, No},
    {2, "TextColor1", "Text Color", "", TextColor1Click, No},
    {1, "LargerFont1", "Larger Font", "F9", LargerFont1Click, No},
    {1, "SmallerFont1", "Smaller Font", "F10", SmallerFont1Click, No},
    {1, "Convert1", "Convert", "", nullptr, No},
    {2, "AllLowercase1", "All Lowercase", "", AllLowercase1Click, No},
    {2, "AllUppercase1", "All Uppercase", "", AllUppercase1Click, No},
    {2, "SelectedLowerCase1", "Selected LowerCase", "", SelectedLowerCase1Click, No},
    {2, "SelectedUppercase1", "Selected Uppercase", "", SelectedUppercase1Click, No},
    {1, "-", "", "", nullptr, No},
    {1, "ReadOnly1", "Read Only", "Ctrl+9", ReadOnly1Click, Off},

    {0, "View1", "&View", "", nullptr, No},
    {1, "NormalColors1", "Normal Colors", "Ctrl+1", NormalColors1Click, No},
    {1, "BlackOnGray1", "Black On Gray", "Ctrl+2", BlackOnGray1Click, No},
    {1, "WhiteOnBlue1", "White On Blue", "Ctrl+3", WhiteOnBlue1Click, No},

    {0, "Options1", "&Options", "", Options1Click, No},
    {1, "EditTessalyOptions1", "Edit Tessaly Options", "F11", EditTessalyOptions1Click, No},
    {1, "Buttons1", "Buttons", "", nullptr, No},
    {2, "Normal1", "Normal", "", Normal1Click, Off},
    {2, "Flat1", "Flat", "", Flat1Click, On},
    {1, "StayOnTop1", "Stay On Top", "Ctrl+4", StayOnTop1Click, Off},
    {1, "-", "", "", nullptr, No},
    {1, "ShowToolbar1", "Show Toolbar", "Ctrl+5", ShowToolbar1Click, On},
    {1, "ShowHints1", "Show Hints", "Ctrl+6", ShowHints1Click, On},
    {1, "ShowStatusbar1", "Show Statusbar", "Ctrl+7", ShowStatusbar1Click, On},
    {1, "-", "", "", nullptr, No},
    {1, "DefaultOptions1", "Default Options", "", DefaultOptions1Click, No},

    {0, "Execute1", "Exe&cute", "", nullptr, No},
    {1, "Notepad1", "Notepad", "", nullptr, No, L::Notepad},
    {1, "MSDOSPrompt1", "MS-DOS Prompt", "", nullptr, No, L::MsDosPrompt},
    {1, "Wordpad1", "Wordpad", "", nullptr, No, L::Wordpad},
    {1, "WindowsExplorer1", "Windows Explorer", "", nullptr, No, L::WindowsExplorer},
    {1, "Calculator1", "Calculator", "", nullptr, No, L::Calculator},
    {1, "Paint1", "Paint", "", nullptr, No, L::Paint},
    {1, "VolumeControl1", "Volume Control", "", nullptr, No, L::VolumeControl},
    {1, "CDPlayer1", "CD Player", "", nullptr, No, L::CdPlayer},
    {1, "SoundRecorder1", "Sound Recorder", "", nullptr, No, L::SoundRecorder},
    {1, "ControlPanel1", "Control Panel", "", nullptr, No},
    {2, "AccessibilityProperties1", "Accessibility Properties", "", nullptr, No, L::AccessibilityProperties},
    {2, "AddRemoveProgramProperties1", "Add/Remove Program Properties", "", nullptr, No, L::AddRemoveProgramProperties},
    {2, "DisplayProperties1", "Display Properties", "", nullptr, No, L::DisplayProperties},
    {2, "RegionalSettingsProperties1", "Regional Settings Properties", "", nullptr, No, L::RegionalSettingsProperties},
    {2, "JoystickProperties1", "Joystick Properties", "", nullptr, No, L::JoystickProperties},
    {2, "MouseProperties1", "Mouse Properties", "", nullptr, No, L::MouseProperties},
    {2, "MultimediaProperties1", "Multimedia Properties", "", nullptr, No, L::MultimediaProperties},
    {2, "ModemsProperties1", "Modems Properties", "", nullptr, No, L::ModemsProperties},
    {2, "SystemProperties1", "System Properties", "", nullptr, No, L::SystemProperties},
    {2, "TimeDateProperties1", "Time / Date Properties", "", nullptr, No, L::TimeDateProperties},
    {1, "Scandisk1", "Scandisk", "", nullptr, No, L::Scandisk},
    {1, "DriveSpace1", "Drive Space", "", nullptr, No, L::DriveSpace},
    {1, "Mem1", "Mem", "", nullptr, No, L::Mem},
    {1, "Charmap1", "Charmap", "", nullptr, No, L::Charmap},
    {1, "Registry1", "Registry", "", nullptr, No, L::Registry},
    {1, "OpenControlPanel1", "Open Control Panel", "", nullptr, No, L::OpenControlPanel},
    {1, "-", "", "", nullptr, No},
    {1, "MyIp1", "My Ip", "Alt+F1", MyIp1Click, No},
    {1, "Calculator2", "Calculator", "Alt+F2", Calculator2Click, No},
    {1, "CdPlayer2", "Cd Player", "", CdPlayer2Click, No},
    {1, "Calendar1", "Calendar", "", Calendar1Click, No},
    {1, "FileInspector1", "File Inspector", "", FileInspector1Click, No},
    {1, "IcoToBmpConverter1", "Ico To Bmp Converter", "", IcoToBmpConverter1Click, No},

    {0, "Help1", "&Help", "", nullptr, No},
    {1, "VisitTessalyHomePage1", "Visit Tessaly Home Page", "", VisitTessalyHomePage1Click, No},
    {1, "EmailAuthor1", "E-mail Author", "", EmailAuthor1Click, No},
    {1, "-", "", "", nullptr, No},
    {1, "About1", "About Tessaly", "F12", About1Click, No},
};
// clang-format on

constexpr MenuEntry menuBarItem(std::string_view name)
{
    for (const MenuEntry& entry : kMainMenu) {
        if (name == entry.name)
            return entry;
    }
    throw "no item of the menu bar has this name";  // the table does not compile
}

// A context menu's item that repeats an item of the menu bar: its caption,
// shortcut, command and mark, under a name of its own. What differs is said
// after it.
class RepeatOf {
    // Defined before the members that call it: clang evaluates their constant
    // expressions where they stand.
    template <typename Change>
    constexpr RepeatOf changed(Change change) const
    {
        RepeatOf copy = *this;
        change(copy.m_entry);
        return copy;
    }

public:
    constexpr RepeatOf(int depth, const char* name, std::string_view original) : m_entry(menuBarItem(original))
    {
        m_entry.depth = depth;
        m_entry.name = name;
    }
    constexpr RepeatOf withoutShortcut() const
    {
        return changed([](MenuEntry& e) { e.shortcut = ""; });
    }
    constexpr RepeatOf withoutMark() const
    {
        return changed([](MenuEntry& e) { e.mark = No; });
    }
    constexpr RepeatOf unmarked() const
    {
        return changed([](MenuEntry& e) { e.mark = Off; });
    }
    constexpr RepeatOf handledBy(Handler handler) const
    {
        return changed([handler](MenuEntry& e) { e.handler = handler; });
    }
    constexpr operator MenuEntry() const { return m_entry; }

private:
    MenuEntry m_entry;
};

// clang-format off
constexpr MenuEntry kToolbarMenu[] = {
    RepeatOf(0, "ShowHints2", "ShowHints1").withoutShortcut(),
    {0, "Hide1", "Hide", "", Hide1Click, No},
};

constexpr MenuEntry kEditorMenu[] = {
    RepeatOf(0, "Undo2", "Undo1"),
    {0, "-", "", "", nullptr, No},
    RepeatOf(0, "Cut2", "Cut1"),
    RepeatOf(0, "Copy2", "Copy1"),
    RepeatOf(0, "Paste2", "Paste1"),
    RepeatOf(0, "Delete2", "Delete1"),
    RepeatOf(0, "SelectAll2", "SelectAll1"),
    {0, "-", "", "", nullptr, No},
    {0, "Align1", "Align", "", nullptr, No},
    // The editor menu's alignment set starts with no item marked.
    RepeatOf(1, "Left2", "Left1").handledBy(Align3).unmarked(),
    RepeatOf(1, "Right2", "Right1").handledBy(Align3),
    RepeatOf(1, "Center2", "Center1").handledBy(Align3),
    RepeatOf(0, "Font2", "Font1"),
    RepeatOf(0, "WordWrap2", "WordWrap1").withoutMark(),
    {0, "Color1", "Color", "", nullptr, No},
    RepeatOf(1, "BackgroundColor2", "BackgroundColor1"),
    RepeatOf(1, "TextColor2", "TextColor1"),
    RepeatOf(0, "LargerFont2", "LargerFont1"),
    RepeatOf(0, "SmallerFont2", "SmallerFont1"),
    RepeatOf(0, "Convert2", "Convert1"),
    RepeatOf(1, "AllLowercase2", "AllLowercase1"),
    RepeatOf(1, "AllUppercase2", "AllUppercase1"),
    RepeatOf(1, "SelectedLowerCase2", "SelectedLowerCase1"),
    RepeatOf(1, "SelectedUppercase2", "SelectedUppercase1"),
    RepeatOf(0, "TimeDate2", "TimeDate1"),
    RepeatOf(1, "Date2", "Date1"),
    RepeatOf(1, "Time2", "Time1"),
    RepeatOf(1, "DateAndTime2", "DateAndTime1"),
    {0, "-", "", "", nullptr, No},
    RepeatOf(0, "EditTessalyOptions2", "EditTessalyOptions1"),
    {0, "View2", "View", "", nullptr, No},
    RepeatOf(1, "NormalColors2", "NormalColors1"),
    RepeatOf(1, "BlackOnGray2", "BlackOnGray1"),
    RepeatOf(1, "WhiteOnBlue2", "WhiteOnBlue1"),
    RepeatOf(0, "Buttons2", "Buttons1"),
    RepeatOf(1, "Normal2", "Normal1").handledBy(ButtonState2),
    RepeatOf(1, "Flat2", "Flat1").handledBy(ButtonState2),
    RepeatOf(0, "StayOnTop2", "StayOnTop1"),
    {0, "Show1", "Show", "", nullptr, No},
    RepeatOf(1, "ShowToolbar2", "ShowToolbar1"),
    RepeatOf(1, "ShowHints3", "ShowHints1"),
    RepeatOf(1, "ShowStatusbar2", "ShowStatusbar1"),
    {0, "-", "", "", nullptr, No},
    RepeatOf(0, "Insert2", "Insert1").withoutShortcut(),
    RepeatOf(0, "SendFile2", "SendFile1").withoutShortcut(),
    {0, "Execute2", "Execute", "", nullptr, No},
    RepeatOf(1, "Notepad2", "Notepad1"),
    RepeatOf(1, "MSDOSPrompt2", "MSDOSPrompt1"),
    RepeatOf(1, "Wordpad2", "Wordpad1"),
    RepeatOf(1, "WindowsExplorer2", "WindowsExplorer1"),
    RepeatOf(1, "Calculator3", "Calculator1"),
    RepeatOf(1, "Paint2", "Paint1"),
    RepeatOf(1, "VolumeControl2", "VolumeControl1"),
    RepeatOf(1, "CDPlayer3", "CDPlayer1"),
    RepeatOf(1, "SoundRecorder2", "SoundRecorder1"),
    RepeatOf(1, "ControlPanel2", "ControlPanel1"),
    RepeatOf(2, "AccessibilityProperties2", "AccessibilityProperties1"),
    RepeatOf(2, "AddRemoveProgramProperties2", "AddRemoveProgramProperties1"),
    RepeatOf(2, "DisplayProperties2", "DisplayProperties1"),
    RepeatOf(2, "RegionalSettingsProperties2", "RegionalSettingsProperties1"),
    RepeatOf(2, "JoystickProperties2", "JoystickProperties1"),
    RepeatOf(2, "MouseProperties2", "MouseProperties1"),
    RepeatOf(2, "MultimediaProperties2", "MultimediaProperties1"),
    RepeatOf(2, "ModemsProperties2", "ModemsProperties1"),
    RepeatOf(2, "SystemProperties2", "SystemProperties1"),
    RepeatOf(2, "TimeDateProperties2", "TimeDateProperties1"),
    RepeatOf(1, "Scandisk2", "Scandisk1"),
    RepeatOf(1, "DriveSpace2", "DriveSpace1"),
    RepeatOf(1, "Mem2", "Mem1"),
    RepeatOf(1, "Registry2", "Registry1"),
    RepeatOf(1, "OpenControlPanel2", "OpenControlPanel1"),
    {1, "-", "", "", nullptr, No},
    RepeatOf(1, "MyIp2", "MyIp1"),
    RepeatOf(1, "Calculator4", "Calculator2").handledBy(Calculator4Click),
    RepeatOf(1, "CdPlayer4", "CdPlayer2"),
};

// Makes the tool button checkable, so Qt itself flips its pressed state on a click, before the
// handler runs. The alignment buttons 12 to 14 and the format buttons 15 to 19 need this to show a
// state.
constexpr bool Latching = true;
// The button springs back after the click and has no state for other code to read or set.
constexpr bool Plain = false;

constexpr ToolbarEntry kToolbar[] = {
    {1, 8, 16, "document-new", "New", New1Click, Plain, "New1"},
    {2, 40, 16, "document-open", "Open", Open1Click, Plain, "Open1"},
    {3, 72, 16, "document-save", "Save", Save1Click, Plain, "Save1"},
    {4, 104, 16, "document-print", "Print", Print1Click, Plain, "Print1"},
    {5, 136, 16, "preferences-desktop-font", "Font", Font1Click, Plain, "Font1"},
    {7, 168, 16, "edit-cut", "Cut", Cut1Click, Plain, "Cut1"},
    {8, 200, 16, "edit-copy", "Copy", Copy1Click, Plain, "Copy1"},
    {9, 232, 16, "edit-paste", "Paste", Paste1Click, Plain, "Paste1"},
    {10, 264, 16, "edit-undo", "Undo", Undo1Click, Plain, "Undo1"},
    {11, 296, 16, "edit-delete", "Delete", Delete1Click, Plain, "Delete1"},
    {12, 328, 16, "format-justify-left", "Align Left", Align2, Latching},
    {13, 360, 16, "format-justify-center", "Align Center", Align2, Latching},
    {14, 392, 16, "format-justify-right", "Align Right", Align2, Latching},
    {20, 424, 16, "edit-find", "Find", SpeedButton20Click, Plain},
    {15, 192, 48, "format-text-bold", "Bold", SpeedButton15Click, Latching},
    {16, 224, 48, "format-text-italic", "Italic", SpeedButton16Click, Latching},
    {17, 256, 48, "format-text-underline", "Underline", SpeedButton17Click, Latching},
    {18, 288, 48, "format-text-strikethrough", "Strike Out", SpeedButton18Click, Latching},
    {19, 320, 48, "format-list-unordered", "Bullets", SpeedButton19Click, Latching},
    {21, 352, 48, "zoom-in", "Larger Font", LargerFont1Click, Plain, "LargerFont1"},
    {22, 384, 48, "zoom-out", "Smaller Font", SmallerFont1Click, Plain, "SmallerFont1"},
    {24, 424, 48, "help-about", "About Tessaly", About1Click, Plain, "About1"},
};

constexpr FindPanelEntry kFindPanel[] = {
    {23, "Find Next", 400, 3, 65, 17, SpeedButton23Click},
    {25, "Replace && Find Next", 400, 24, 113, 17, SpeedButton25Click},
    {6, "Replace Remaining", 400, 43, 113, 17, SpeedButton6Click},
};

// Enter in the find box is Find Next, the focus staying in the box; with
// Shift it looks upwards once. F3 and Shift+F3 find from anywhere in the
// window. Escape in the panel's boxes goes back to the text.
constexpr KeyEntry kWindowKeys[] = {
    {"Fedit", "Return", FindFromFindBox},
    {"Fedit", "Enter", FindFromFindBox},
    {"Fedit", "Shift+Return", FindUpwardsFromFindBox},
    {"Fedit", "Shift+Enter", FindUpwardsFromFindBox},
    {nullptr, "F3", SpeedButton23Click},
    {nullptr, "Shift+F3", FindUpwardsOnce},
    {"Fedit", "Esc", BackToTheDocument},
    {"Redit", "Esc", BackToTheDocument},
};
// clang-format on

}  // namespace

void MenuEntry::run(const CommandTargets& targets, QObject* sender) const
{
    if (launchCommand)
        launch(targets.window, *launchCommand);
    else if (handler)
        handler(targets, sender);
}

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

QString toolTipOf(const ToolbarEntry& button)
{
    if (!button.menuItem)
        return QString::fromLatin1(button.command);
    for (const MenuEntry& item : kMainMenu) {
        if (std::string_view(item.name) != button.menuItem)
            continue;
        const QString caption = QString::fromLatin1(item.caption).remove(u'&');
        if (!*item.shortcut)
            return caption;
        // The key goes to the first item of the menus that holds it, so a
        // later item with the same key (About's F12, taken by Save As) shows
        // none.
        const bool keyReachesItem = std::none_of(std::begin(kMainMenu), &item, [&](const MenuEntry& earlier) {
            return std::string_view(earlier.shortcut) == item.shortcut;
        });
        if (!keyReachesItem)
            return caption;
        const QKeySequence keys(QString::fromLatin1(item.shortcut), QKeySequence::PortableText);
        return QStringLiteral("%1 (%2)").arg(caption, keys.toString(QKeySequence::NativeText));
    }
    return QString::fromLatin1(button.command);
}

// Read by buildFindPanel after the toolbar's buttons exist. It adds these buttons to the same list
// and then sorts that list by number, so the order of the rows here decides nothing but the order
// of creation.
std::span<const FindPanelEntry> findPanelButtons()
{
    return kFindPanel;
}

std::span<const KeyEntry> windowKeys()
{
    return kWindowKeys;
}
