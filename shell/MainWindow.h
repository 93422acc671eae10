#pragma once
// The main window: the document, its toolbar, the find-and-replace panel, the
// status line, and every command of the three menus.

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class DocumentControl;
class DocumentFiles;
class FindReplace;
class Formatting;
class QAction;
class QCheckBox;
class QColor;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolButton;
class ShortcutRouter;
class UpDown;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // `arguments` is the command line, argument 0 being the program's path.
    explicit TForm1(const QStringList& arguments, QWidget* parent = nullptr);
    ~TForm1() override;

    // The state the window is shown in first: maximized as built, or what the
    // settings file asked for.
    Qt::WindowStates initialWindowState() const { return m_initialState; }
    void showAsBuilt();

    // Looks a menu item of the three menus up by its name.
    QAction* menuItem(const QString& name) const;

    // ---- components, named as everywhere in the program; the others are
    // found by their object names ----
    QFrame* Panel1 = nullptr;                // toolbar
    std::vector<QToolButton*> speedButtons;  // all 25, in the order of their numbers
    QToolButton* SpeedButton(int number) const;
    QLineEdit* FontSize = nullptr;
    DocumentControl* RichEdit1 = nullptr;
    QFrame* Panel2 = nullptr;  // status line
    QLabel* Panel3 = nullptr;  // hint area

    // The name of the file last opened or saved.
    QString documentName() const;
    void SetDocumentName(const QString& name);

    // ---- handlers: window life ----
    void FormCreate();
    void FormCloseQuery(bool& canClose);
    void FormDestroy();
    void FormResize();

    // ---- handlers: window chrome ----
    void Options1Click(QObject* sender);
    void ShowToolbar1Click(QObject* sender);
    void ShowHints1Click(QObject* sender);
    void ShowStatusbar1Click(QObject* sender);
    void Hide1Click(QObject* sender);
    void StayOnTop1Click(QObject* sender);
    void Normal1Click(QObject* sender);
    void Flat1Click(QObject* sender);
    void ButtonState2(QObject* sender);
    void EditTessalyOptions1Click(QObject* sender);
    void DefaultOptions1Click(QObject* sender);
    void Timer1Timer();
    void Timer12Timer();
    void RichEdit1Change();
    void ShowHint(const QString& hint);
    void Exit1Click(QObject* sender);

    // ---- handlers: document files ----
    void New1Click(QObject* sender);
    void Open1Click(QObject* sender);
    void Save1Click(QObject* sender);
    void SaveAs1Click(QObject* sender);
    void Print1Click(QObject* sender);
    void PrinterSetup1Click(QObject* sender);
    void Insert1Click(QObject* sender);
    void SendFile1Click(QObject* sender);
    // Files dropped on the window from the desktop.
    void WMDropFiles(const QStringList& files);
    void ShowReadProgress(qint64 position);

    // ---- the find-and-replace panel ----
    void SpeedButton23Click(QObject* sender);  // Find Next
    void SpeedButton25Click(QObject* sender);  // Replace & Find Next
    void SpeedButton6Click(QObject* sender);   // Replace Remaining
    void SpeedButton20Click(QObject* sender);  // to the find box
    FindReplace& findPanel() const { return *m_findReplace; }

    // ---- handlers: editing ----
    void Undo1Click(QObject* sender);
    void Cut1Click(QObject* sender);
    void Copy1Click(QObject* sender);
    void Paste1Click(QObject* sender);
    void Delete1Click(QObject* sender);
    void SelectAll1Click(QObject* sender);
    void Date1Click(QObject* sender);
    void Time1Click(QObject* sender);
    void DateAndTime1Click(QObject* sender);
    void Align(QObject* sender);
    void Align2(QObject* sender);
    void Align3(QObject* sender);
    void WordWrap1Click(QObject* sender);
    void ReadOnly1Click(QObject* sender);
    void AllLowercase1Click(QObject* sender);
    void AllUppercase1Click(QObject* sender);
    void SelectedLowerCase1Click(QObject* sender);
    void SelectedUppercase1Click(QObject* sender);
    void Clipboard1Click(QObject* sender);
    void Document1Click(QObject* sender);
    void BackgroundColor1Click(QObject* sender);
    void TextColor1Click(QObject* sender);

    // ---- handlers: formatting ----
    void Font1Click(QObject* sender);
    void LargerFont1Click(QObject* sender);
    void SmallerFont1Click(QObject* sender);
    void NormalColors1Click(QObject* sender);
    void BlackOnGray1Click(QObject* sender);
    void WhiteOnBlue1Click(QObject* sender);
    void SpeedButton15Click(QObject* sender);
    void SpeedButton16Click(QObject* sender);
    void SpeedButton17Click(QObject* sender);
    void SpeedButton18Click(QObject* sender);
    void SpeedButton19Click(QObject* sender);
    void FontSizeChange();
    void FontNameChange();
    void SelectionChange();
    // Sets the colour of the current attributes (Text Color).
    void SetTextColor(const QColor& colour);

    // ---- handlers: tools and accessories ----
    // The programs of the Execute menu; the popup's repeats call the same handlers.
    void Notepad1Click(QObject* sender);
    void MSDOSPrompt1Click(QObject* sender);
    void Wordpad1Click(QObject* sender);
    void WindowsExplorer1Click(QObject* sender);
    void Calculator1Click(QObject* sender);
    void Paint1Click(QObject* sender);
    void VolumeControl1Click(QObject* sender);
    void CDPlayer1Click(QObject* sender);
    void SoundRecorder1Click(QObject* sender);
    void AccessibilityProperties1Click(QObject* sender);
    void AddRemoveProgramProperties1Click(QObject* sender);
    void DisplayProperties1Click(QObject* sender);
    void RegionalSettingsProperties1Click(QObject* sender);
    void JoystickProperties1Click(QObject* sender);
    void MouseProperties1Click(QObject* sender);
    void MultimediaProperties1Click(QObject* sender);
    void ModemsProperties1Click(QObject* sender);
    void SystemProperties1Click(QObject* sender);
    void TimeDateProperties1Click(QObject* sender);
    void Scandisk1Click(QObject* sender);
    void DriveSpace1Click(QObject* sender);
    void Mem1Click(QObject* sender);
    void Charmap1Click(QObject* sender);
    void Registry1Click(QObject* sender);
    void OpenControlPanel1Click(QObject* sender);
    void MyIp1Click(QObject* sender);
    void Calculator2Click(QObject* sender);
    void Calculator4Click(QObject* sender);
    void CdPlayer2Click(QObject* sender);
    void Calendar1Click(QObject* sender);
    void FileInspector1Click(QObject* sender);
    void IcoToBmpConverter1Click(QObject* sender);
    void VisitTessalyHomePage1Click(QObject* sender);
    void EmailAuthor1Click(QObject* sender);
    void About1Click(QObject* sender);

    // Every "Open" folder: the program's folder with a trailing separator.
    QString programFolder() const { return m_programFolder; }
    QString openDialogFileName() const;
    bool isStayOnTop() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildLayout();
    void buildToolbar();
    void buildFindPanel();
    void buildStatusLine();
    void buildMenus();
    void readSettings();
    void setButtonsFlat(bool flat);
    void setBarFromMark(QWidget* bar, QObject* sender);
    // Shows or hides the three bars, every Show item's mark following its bar.
    void applyBars(bool toolbar, bool statusBar, bool hints);
    void scheduleStatusUpdate();
    void scheduleClock();
    void restoreOuterSize();
    QSize usableMinimumSize() const;
    void fitCaretPanel();

    QFrame* Bevel1 = nullptr;
    QComboBox* FontName = nullptr;
    UpDown* UpDown1 = nullptr;
    QFrame* Panel4 = nullptr;  // find-and-replace panel
    QLabel* Label4 = nullptr;
    QLineEdit* Fedit = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Redit = nullptr;
    QCheckBox* wword = nullptr;
    QCheckBox* mcase = nullptr;
    QCheckBox* searchup = nullptr;
    QCheckBox* starttop = nullptr;
    QLabel* Panel5 = nullptr;  // caret line, column and length
    QFrame* Panel6 = nullptr;
    QLabel* Label1 = nullptr;  // modified or not
    QFrame* Panel7 = nullptr;
    QLabel* Label2 = nullptr;  // clock
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer12 = nullptr;

    QStringList m_arguments;
    QString m_programFolder;
    Qt::WindowStates m_initialState = Qt::WindowMaximized;
    QSize m_restoreOuterSize;         // outer size asked for by the settings, applied once the frame is known
    bool m_outerSizePending = false;  // shown, and the window manager's frame not seen yet
    bool m_firstShow = true;
    QHash<QString, QAction*> m_menuItems;
    QHash<int, QToolButton*> m_speedButtonByNumber;
    std::unique_ptr<ShortcutRouter> m_router;
    std::unique_ptr<FindReplace> m_findReplace;
    std::unique_ptr<DocumentFiles> m_files;
    std::unique_ptr<Formatting> m_formatting;
};
