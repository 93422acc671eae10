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
class FindReplace;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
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

    // ---- components, named as everywhere in the program ----
    QFrame* Panel1 = nullptr;  // toolbar
    QFrame* Bevel1 = nullptr;
    std::vector<QToolButton*> speedButtons;  // all 25, in the order of their numbers
    QToolButton* SpeedButton(int number) const;
    QComboBox* FontName = nullptr;
    QLineEdit* FontSize = nullptr;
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

    DocumentControl* RichEdit1 = nullptr;

    QFrame* Panel2 = nullptr;  // status line
    QLabel* Panel5 = nullptr;
    QLabel* Panel3 = nullptr;
    QFrame* Panel6 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Panel7 = nullptr;
    QLabel* Label2 = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;

    QTimer* Timer1 = nullptr;
    QTimer* Timer12 = nullptr;

    QString DocumentName;
    bool SyncingToolbar = false;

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
    // Files dropped on the window from the desktop.
    void WMDropFiles(const QStringList& files);
    void SetDocumentName(const QString& name);
    void LoadDialogFile();
    void OpenExecutable(QObject* sender);
    void ShowReadProgress(qint64 position);

    // ---- the find-and-replace panel ----
    // One step: replace a selected occurrence with ReplaceText, then find the next one.
    void find(const QString& ReplaceText);
    void SpeedButton23Click(QObject* sender);
    void SpeedButton25Click(QObject* sender);
    void SpeedButton6Click(QObject* sender);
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
    void SelectionChange();
    void FillFontNames();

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
    // Items whose command has no action.
    void NoAction(QObject* sender);

    // Line and column of the caret as the status line shows them (0-based).
    struct LineColumn {
        int line;
        int column;
    };
    LineColumn CaretLineColumn() const;

    // Every "Open" folder: the program's folder with a trailing separator.
    QString programFolder() const { return m_programFolder; }
    QString openDialogFileName() const { return m_openDialogFileName; }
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
    void scheduleStatusUpdate();
    void scheduleClock();
    void restoreOuterSize();
    // Asks "Save changes to %s?" when the document is modified. True when the
    // command may go on: No, or Yes and the save wrote the file.
    bool mayDiscardChanges();
    // Save and Save As; true only when the file was written.
    bool saveDocument(bool askForName);
    void openChosenFile(const QString& path, bool applyReadOnly, bool readOnly);

    QStringList m_arguments;
    QString m_programFolder;
    QString m_openDialogFileName;
    bool m_openDialogReadOnly = false;
    QString m_saveDialogFileName;
    bool m_saveDialogReadOnly = false;
    std::unique_ptr<QPrinter> m_printer;
    Qt::WindowStates m_initialState = Qt::WindowMaximized;
    QSize m_restoreOuterSize;  // outer size asked for by the settings, applied once the frame is known
    bool m_outerSizePending = false;  // shown, and the window manager's frame not seen yet
    bool m_firstShow = true;
    QHash<QString, QAction*> m_menuItems;
    QHash<int, QToolButton*> m_speedButtonByNumber;
    std::unique_ptr<ShortcutRouter> m_router;
    std::unique_ptr<FindReplace> m_findReplace;
};
