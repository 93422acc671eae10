#pragma once
// The main window: the document, its toolbar, the find-and-replace panel and
// the status line, laid out as designed; its three menus and its buttons run
// the commands of the command map. The window itself keeps its life (creation,
// the close query, destruction, its events) and its layout.

#include <QHash>
#include <QMainWindow>

#include <memory>
#include <vector>

class Bars;
class ButtonLook;
class ButtonTips;
class DocumentControl;
class DocumentFiles;
class FindReplace;
class Formatting;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolButton;
class ShortcutRouter;
class StatusLine;
class StayOnTop;
class UpDown;
struct CommandTargets;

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
    // Every "Open" folder: the program's folder with a trailing separator.
    QString programFolder() const { return m_programFolder; }

    // Looks a menu item of the three menus up by its name.
    QAction* menuItem(const QString& name) const;
    QToolButton* SpeedButton(int number) const;

    // The parts of the window that do the work.
    DocumentFiles& documentFiles() const { return *m_files; }
    FindReplace& findPanel() const { return *m_findReplace; }
    StatusLine& statusLine() const { return *m_statusLine; }

    // ---- components, named as everywhere in the program; the others are
    // found by their object names ----
    QFrame* Panel1 = nullptr;                // toolbar
    std::vector<QToolButton*> speedButtons;  // all 25, in the order of their numbers
    QLineEdit* FontSize = nullptr;
    DocumentControl* RichEdit1 = nullptr;
    QFrame* Panel2 = nullptr;  // status line
    QLabel* Panel3 = nullptr;  // hint area

    // ---- handlers: window life ----
    void FormCreate();
    void FormCloseQuery(bool& canClose);
    void FormDestroy();
    void FormResize();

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
    void restoreOuterSize();
    QSize usableMinimumSize() const;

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
    std::unique_ptr<Bars> m_bars;
    std::unique_ptr<ButtonLook> m_buttonLook;
    ButtonTips* m_buttonTips = nullptr;  // a child of the window
    std::unique_ptr<StayOnTop> m_stayOnTop;
    std::unique_ptr<StatusLine> m_statusLine;
    // What the commands of the menus and buttons work on; complete once the
    // window is built, before any command can run.
    std::unique_ptr<CommandTargets> m_targets;
};
