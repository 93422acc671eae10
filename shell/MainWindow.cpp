#include "shell/MainWindow.h"

#include "editing/EditCommands.h"
#include "editing/FindReplace.h"
#include "editing/Formatting.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/UpDown.h"
#include "platform/document/DocumentControl.h"
#include "platform/system/IniFile.h"
#include "resources/ButtonPictures.h"
#include "shell/Bars.h"
#include "shell/ButtonLook.h"
#include "shell/ButtonTips.h"
#include "shell/CommandMap.h"
#include "shell/DocumentFiles.h"
#include "shell/MenuFocus.h"
#include "shell/ShortcutRouter.h"
#include "shell/StatusLine.h"
#include "shell/StayOnTop.h"
#include "shell/WindowSettings.h"
#include "shell/hex/HexConversion.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The caret panel's designed width; it grows when its numbers need more.
constexpr int kCaretPanelWidth = 100;
// Lines of text the document shows at the window's smallest.
constexpr int kMinimumDocumentLines = 3;

QFrame* sunkenPanel(QWidget* parent, const char* name, int width)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedWidth(width);
    return panel;
}

QLabel* sunkenLabel(QWidget* parent, const char* name, int width)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The outer bounds asked for, at least the window's minimum and at most the area,
// moved inside the area (the top-left corner first when the area is smaller still).
QRect outerGeometryInside(QPoint wantedTopLeft, QSize wantedSize, QSize minimum, const QRect& area)
{
    auto clampedSize = [](int wanted, int least, int room) { return std::clamp(wanted, least, std::max(least, room)); };
    const int width = clampedSize(wantedSize.width(), minimum.width(), area.width());
    const int height = clampedSize(wantedSize.height(), minimum.height(), area.height());
    auto clampedStart = [](int wanted, int extent, int first, int room) {
        return std::max(first, std::min(wanted, first + room - extent));
    };
    return QRect(clampedStart(wantedTopLeft.x(), width, area.left(), area.width()),
                 clampedStart(wantedTopLeft.y(), height, area.top(), area.height()), width, height);
}

// A mark flips only where a command says so: an action's own toggling on
// trigger is undone before the command runs.
void connectCommand(QWidget* window, QAction* action, const MenuEntry& entry, const CommandTargets& targets)
{
    QObject::connect(action, &QAction::triggered, window, Dialogs::guarded(window, [action, &entry, &targets] {
                         if (action->isCheckable())
                             action->setChecked(!action->isChecked());
                         entry.run(targets, action);
                     }));
}

}  // namespace

TForm1::TForm1(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), m_arguments(arguments), m_targets(std::make_unique<CommandTargets>())
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Tessaly"));
    setWindowIcon(Pictures::windowIcon());
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    // Restored bounds as built: left 16, top 103, outer size 538 x 297.
    setGeometry(16, 103, 538, 297);

    buildLayout();
    buildMenus();
    auto item = [this](const char* name) { return menuItem(QString::fromLatin1(name)); };
    m_findReplace = std::make_unique<FindReplace>(
        FindReplace::Controls{Fedit, Redit, wword, mcase, searchup, starttop, RichEdit1, this});
    m_files = std::make_unique<DocumentFiles>(DocumentFiles::Controls{RichEdit1, Panel3, this});
    m_formatting = std::make_unique<Formatting>(
        Formatting::Controls{RichEdit1, FontName, FontSize, UpDown1, SpeedButton(15), SpeedButton(16), SpeedButton(17),
                             SpeedButton(18), SpeedButton(19), SpeedButton(12), SpeedButton(13), SpeedButton(14)});
    m_bars =
        std::make_unique<Bars>(Bars::Controls{Panel1, item("ShowToolbar1"), {item("ShowToolbar2")}},
                               Bars::Controls{Panel2, item("ShowStatusbar1"), {item("ShowStatusbar2")}},
                               Bars::Controls{Panel3, item("ShowHints1"), {item("ShowHints2"), item("ShowHints3")}});
    m_buttonLook = std::make_unique<ButtonLook>(speedButtons, ButtonLook::Pair{item("Normal1"), item("Flat1")},
                                                ButtonLook::Pair{item("Normal2"), item("Flat2")});
    m_stayOnTop = std::make_unique<StayOnTop>(this, item("StayOnTop1"), item("StayOnTop2"));
    m_statusLine = std::make_unique<StatusLine>(StatusLine::Controls{RichEdit1, Panel5, Label1, Panel3, Label2, Timer12,
                                                                     Timer1, item("Save1"), SpeedButton(3),
                                                                     SpeedButton(10), item("ReadOnly1")});
    *m_targets = CommandTargets{this,
                                RichEdit1,
                                m_files.get(),
                                m_findReplace.get(),
                                searchup,
                                m_formatting.get(),
                                m_bars.get(),
                                m_buttonLook.get(),
                                m_stayOnTop.get(),
                                item,
                                [this](int number) { return SpeedButton(number); }};

    connect(FontSize, &QLineEdit::textChanged, this,
            Dialogs::guarded(this, [this] { m_formatting->fontSizeChanged(); }));
    m_files->attachReopenMenu(menuItem(QStringLiteral("Reopen2")));
    setMinimumSize(usableMinimumSize());
    m_router = std::make_unique<ShortcutRouter>(this);
    m_router->setMenuBar(menuBar());
    m_router->setContextMenu(RichEdit1, PopupMenu2);
    m_router->setContextMenu(Panel1, PopupMenu1);
    // The boxes the user types into keep their editing keys; the menus' items,
    // clicked, still act on the document.
    for (QWidget* box : {static_cast<QWidget*>(Fedit), static_cast<QWidget*>(Redit), static_cast<QWidget*>(FontName),
                         static_cast<QWidget*>(FontSize)})
        m_router->keepEditingKeys(box);
    for (const KeyEntry& entry : windowKeys()) {
        QWidget* control = entry.control ? findChild<QWidget*>(QString::fromLatin1(entry.control)) : nullptr;
        Q_ASSERT(control || !entry.control);
        const QKeySequence key(QString::fromLatin1(entry.key), QKeySequence::PortableText);
        m_router->setKeyCommand(
            control, key[0], Dialogs::guarded(this, [this, handler = entry.handler] { handler(*m_targets, nullptr); }));
    }
    new MenuFocus(menuBar());
    // Installed after the router, so it sees keys first.
    qApp->installEventFilter(this);

    Dialogs::reportingErrors(this, [this] { FormCreate(); });
}

TForm1::~TForm1()
{
    setReadProgressSink(nullptr);
    Dialogs::reportingErrors(nullptr, [this] { FormDestroy(); });
}

QToolButton* TForm1::SpeedButton(int number) const
{
    return m_speedButtonByNumber.value(number);
}

QAction* TForm1::menuItem(const QString& name) const
{
    return m_menuItems.value(name);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Del in the document with nothing selected deletes the character after
    // the caret. The menus would hand the key to Delete, which acts only on a
    // selection, and the key would never delete a character.
    if (event->type() == QEvent::KeyPress && watched == RichEdit1) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier &&
            !RichEdit1->textCursor().hasSelection()) {
            EditCommands::deleteNextCharacter(*RichEdit1);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- layout

void TForm1::buildLayout()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    buildToolbar();
    buildFindPanel();
    RichEdit1 = new DocumentControl(client);
    buildStatusLine();

    Panel1->setParent(client);
    Panel4->setParent(client);
    Panel2->setParent(client);
    column->addWidget(Panel1);
    column->addWidget(Panel4);
    column->addWidget(RichEdit1, 1);
    column->addWidget(Panel2);
    setCentralWidget(client);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer12 = new QTimer(this);
    Timer12->setObjectName(QStringLiteral("Timer12"));
}

void TForm1::buildToolbar()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setFixedHeight(81);
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);

    Bevel1 = new QFrame(Panel1);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(0, 0, 538, 9);

    m_buttonTips = new ButtonTips(this);
    for (const ToolbarEntry& design : toolbarButtons()) {
        auto* button = new QToolButton(Panel1);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(design.number));
        button->setGeometry(design.left, design.top, 25, 25);
        button->setIcon(Pictures::buttonPicture(QString::fromLatin1(design.picture)));
        button->setIconSize(QSize(16, 16));
        button->setAccessibleName(QString::fromLatin1(design.command));
        m_buttonTips->add(button, toolTipOf(design));
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        button->setCheckable(design.latching);
        connect(button, &QToolButton::clicked, this,
                Dialogs::guarded(this, [this, button, handler = design.handler] { handler(*m_targets, button); }));
        speedButtons.push_back(button);
        m_speedButtonByNumber.insert(design.number, button);
    }

    FontName = new QComboBox(Panel1);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setEditable(true);
    FontName->setInsertPolicy(QComboBox::NoInsert);
    FontName->setGeometry(8, 54, 121, 21);

    FontSize = new QLineEdit(QStringLiteral("0"), Panel1);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setGeometry(136, 54, 31, 21);

    UpDown1 = new UpDown(Panel1);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setGeometry(167, 54, 15, 21);
    UpDown1->setBuddy(FontSize);
    UpDown1->setRange(0, 100);

    SpeedButton(12)->setChecked(true);
}

void TForm1::buildFindPanel()
{
    Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameShape(QFrame::NoFrame);
    Panel4->setFixedHeight(64);

    // A substituted face may run wider than the designed box. The label keeps
    // its left edge and takes the gap before the edit box it names; what is
    // still missing it takes from the left, down to `leftmost`, so it never
    // runs under the edit box. Where even that room is too narrow, the
    // label's type gets smaller until the caption fits.
    auto label = [this](const char* name, const char* caption, QRect place, int leftmost, int editLeft) {
        auto* l = new QLabel(QString::fromLatin1(caption), Panel4);
        l->setObjectName(QString::fromLatin1(name));
        QFont face = l->font();
        while (l->sizeHint().width() > editLeft - leftmost && face.pointSizeF() > 6) {
            face.setPointSizeF(face.pointSizeF() - 0.25);
            l->setFont(face);
        }
        const int width = std::max(place.width(), l->sizeHint().width());
        const int height = std::max(place.height(), l->sizeHint().height());
        const int left = std::max(leftmost, std::min(place.left(), editLeft - width));
        l->setGeometry(left, place.top(), std::min(width, editLeft - left), height);
        return l;
    };
    Label4 = label("Label4", "Find This:", QRect(7, 9, 46, 13), 7, 56);
    Label3 = label("Label3", "Replace with:", QRect(206, 11, 65, 13), 0, 273);

    Fedit = new QLineEdit(Panel4);
    Fedit->setObjectName(QStringLiteral("Fedit"));
    Fedit->setGeometry(56, 4, 137, 21);
    Redit = new QLineEdit(Panel4);
    Redit->setObjectName(QStringLiteral("Redit"));
    Redit->setGeometry(273, 3, 120, 21);

    auto check = [this](const char* name, const char* caption, int left) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), Panel4);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(left, 36, 97, 17);
        return box;
    };
    wword = check("wword", "whole word", 10);
    mcase = check("mcase", "match case", 106);
    searchup = check("searchup", "search up", 202);
    starttop = check("starttop", "start at top", 290);

    for (const FindPanelEntry& design : findPanelButtons()) {
        auto* b = new QToolButton(Panel4);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(design.number));
        b->setText(QString::fromLatin1(design.caption));
        b->setGeometry(design.left, design.top, design.width, design.height);
        // Reached with Tab from the boxes above them, and pressed with Space.
        b->setFocusPolicy(Qt::TabFocus);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(b, &QToolButton::clicked, this,
                Dialogs::guarded(this, [this, b, handler = design.handler] { handler(*m_targets, b); }));
        speedButtons.push_back(b);
        m_speedButtonByNumber.insert(design.number, b);
    }

    std::sort(speedButtons.begin(), speedButtons.end(), [](QToolButton* a, QToolButton* b) {
        return a->objectName().mid(11).toInt() < b->objectName().mid(11).toInt();
    });
}

void TForm1::buildStatusLine()
{
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setFixedHeight(22);
    auto* row = new QHBoxLayout(Panel2);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);

    Panel5 = sunkenLabel(Panel2, "Panel5", kCaretPanelWidth);
    Panel3 = sunkenLabel(Panel2, "Panel3", 260);
    Panel6 = sunkenPanel(Panel2, "Panel6", 68);
    Panel7 = sunkenPanel(Panel2, "Panel7", 92);

    Label1 = new QLabel(Panel6);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    (new QHBoxLayout(Panel6))->addWidget(Label1);
    Panel6->layout()->setContentsMargins(0, 0, 0, 0);

    Label2 = new QLabel(QStringLiteral("00:00:00"), Panel7);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    (new QHBoxLayout(Panel7))->addWidget(Label2);
    Panel7->layout()->setContentsMargins(0, 0, 0, 0);

    for (QWidget* w : {static_cast<QWidget*>(Panel5), static_cast<QWidget*>(Panel3), static_cast<QWidget*>(Panel6),
                       static_cast<QWidget*>(Panel7)})
        row->addWidget(w);
    row->addStretch(1);
}

void TForm1::buildMenus()
{
    auto build = [this](std::span<const MenuEntry> items, QMenu* root, QMenuBar* bar) {
        // parents[d] is the menu that items of depth d go into.
        std::vector<QMenu*> parents{root};
        for (size_t i = 0; i < items.size(); ++i) {
            const MenuEntry& entry = items[i];
            parents.resize(entry.depth + 1);
            QMenu* parent = parents[entry.depth];
            if (std::string_view(entry.name) == "-") {
                parent->addSeparator();
                continue;
            }
            const bool opensSubmenu = i + 1 < items.size() && items[i + 1].depth > entry.depth;
            const QString caption = QString::fromLatin1(entry.caption);
            QAction* action = nullptr;
            if (opensSubmenu) {
                QMenu* submenu = (entry.depth == 0 && bar) ? bar->addMenu(caption) : parent->addMenu(caption);
                submenu->setObjectName(QString::fromLatin1(entry.name) + QStringLiteral("Menu"));
                action = submenu->menuAction();
                if (entry.runsCommand()) {
                    // The click action of a menu runs when it opens, and before
                    // any shortcut of its items acts (the router emits aboutToShow).
                    connect(submenu, &QMenu::aboutToShow, this,
                            Dialogs::guarded(this, [this, action, &entry] { entry.run(*m_targets, action); }));
                }
                parents.push_back(submenu);
            } else {
                action = parent->addAction(caption);
                if (entry.runsCommand())
                    connectCommand(this, action, entry, *m_targets);
            }
            action->setObjectName(QString::fromLatin1(entry.name));
            m_menuItems.insert(action->objectName(), action);
            if (entry.mark != MenuEntry::NoMark) {
                action->setCheckable(true);
                action->setChecked(entry.mark == MenuEntry::Marked);
            }
            if (*entry.shortcut)
                setDisplayShortcut(action,
                                   QKeySequence(QString::fromLatin1(entry.shortcut), QKeySequence::PortableText));
        }
    };

    build(mainMenuItems(), nullptr, menuBar());
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    build(toolbarMenuItems(), PopupMenu1, nullptr);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    build(editorMenuItems(), PopupMenu2, nullptr);

    connect(Panel1, &QWidget::customContextMenuRequested, this,
            Dialogs::guarded(this, [this](const QPoint& at) { PopupMenu1->popup(Panel1->mapToGlobal(at)); }));
    RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RichEdit1, &QWidget::customContextMenuRequested, this, Dialogs::guarded(this, [this](const QPoint& at) {
                PopupMenu2->popup(RichEdit1->viewport()->mapToGlobal(at));
            }));
}

// The smallest window at which the menu bar, the toolbar, the find panel,
// some lines of the document and the status line all show whole, one below
// the other.
QSize TForm1::usableMinimumSize() const
{
    auto rightEdge = [](const QWidget* panel, const QWidget* except) {
        int right = 0;
        for (const QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child != except)
                right = std::max(right, child->geometry().right() + 1);
        return right;
    };
    // The toolbar's buttons start 8 pixels in; the same margin on the right.
    const int width =
        std::max({rightEdge(Panel1, Bevel1) + 8, rightEdge(Panel4, nullptr) + 8, Panel2->minimumSizeHint().width()});

    const QFontMetrics text(RichEdit1->document()->defaultFont());
    const int documentHeight = 2 * RichEdit1->frameWidth() + int(2 * RichEdit1->document()->documentMargin()) +
                               kMinimumDocumentLines * (text.lineSpacing() + 1) +
                               RichEdit1->horizontalScrollBar()->sizeHint().height();
    const int menuHeight = std::max(menuBar()->sizeHint().height(), menuBar()->heightForWidth(width));
    const int height = menuHeight + Panel1->height() + Panel4->height() +
                       std::max(documentHeight, RichEdit1->minimumSizeHint().height()) + Panel2->height();
    return QSize(width, height);
}

// ---------------------------------------------------------------- life

void TForm1::FormCreate()
{
    RichEdit1->setTextLimit(DocumentControl::DefaultTextLimit);
    m_statusLine->start();
    setReadProgressSink([this](qint64 position) { m_files->showReadProgress(position); });
    RichEdit1->setSelection(0, 0);
    RichEdit1->setModified(false);
    m_formatting->showSelectionFormat();

    const QString program = m_arguments.value(0);
    m_programFolder = QFileInfo(program).absolutePath();
    if (!m_programFolder.endsWith(u'/'))
        m_programFolder += u'/';
    m_files->setInitialFolder(m_programFolder);

    FontSize->setText(QString::number(qRound(RichEdit1->font().pointSizeF())));
    FormResize();
    m_formatting->fillFontNames();
    setAcceptDrops(true);
    RichEdit1->setFocus();

    if (m_arguments.size() < 2)
        return;
    const QFileInfo argument(m_arguments.at(1));
    if (argument.exists() && argument.isFile())
        m_files->setOpenDialogFileName(argument.absoluteFilePath());
    readSettings();
}

void TForm1::readSettings()
{
    const WindowSettings settings = readWindowSettings(settingsFilePath());
    Panel2->setVisible(settings.statusBar);
    Panel1->setVisible(settings.toolbar);
    Panel3->setVisible(settings.hints);
    m_initialState = settings.state == WindowSettings::State::Maximized   ? Qt::WindowMaximized
                     : settings.state == WindowSettings::State::Minimized ? Qt::WindowMinimized
                                                                          : Qt::WindowNoState;
    // A hand-edited or damaged file may ask for a window far off screen or larger
    // than any screen (a 2147483647-pixel square would take gigabytes): the window is
    // kept inside the screen's available area, at least at its usable minimum.
    const QRect outer = outerGeometryInside(QPoint(x(), settings.top), QSize(settings.width, settings.height),
                                            minimumSize(), screen()->availableGeometry());
    move(outer.topLeft());
    m_restoreOuterSize = outer.size();
    resize(m_restoreOuterSize);
}

void TForm1::showAsBuilt()
{
    setWindowState(m_initialState);
    show();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_firstShow) {
        m_firstShow = false;
        // The frame is known only once the window manager has framed the window,
        // which may be a while after the show: the stored size is the outer one,
        // so the frame comes off the inner size as soon as it is seen.
        m_outerSizePending = m_restoreOuterSize.isValid();
        if (m_outerSizePending)
            QTimer::singleShot(0, this, Dialogs::guarded(this, [this] { restoreOuterSize(); }));
    }
}

void TForm1::restoreOuterSize()
{
    if (!m_outerSizePending)
        return;
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0)
        return;
    m_outerSizePending = false;
    if (windowState() == Qt::WindowNoState)
        resize((m_restoreOuterSize - frame).expandedTo(minimumSize()));
}

void TForm1::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    Dialogs::reportingErrors(this, [this] { restoreOuterSize(); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A query that fails keeps the window, and with it the document.
    bool canClose = false;
    Dialogs::reportingErrors(this, [this, &canClose] {
        bool answer = true;
        FormCloseQuery(answer);
        canClose = answer;
    });
    if (!canClose) {
        event->ignore();
        return;
    }
    // Closing frees the main window, which ends the event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
}

void TForm1::FormCloseQuery(bool& canClose)
{
    canClose = m_files->mayDiscardChanges();
}

void TForm1::FormDestroy()
{
    WindowSettings settings;
    settings.toolbar = !Panel1->isHidden();
    settings.statusBar = !Panel2->isHidden();
    settings.hints = !Panel3->isHidden();
    const Qt::WindowStates state = windowState();
    settings.state = state.testFlag(Qt::WindowMinimized)   ? WindowSettings::State::Minimized
                     : state.testFlag(Qt::WindowMaximized) ? WindowSettings::State::Maximized
                                                           : WindowSettings::State::Normal;
    const QRect outer = frameGeometry();
    settings.top = outer.top();
    settings.width = outer.width();
    settings.height = outer.height();
    writeWindowSettings(settingsFilePath(), settings);
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Dialogs::reportingErrors(this, [this] {
        restoreOuterSize();
        FormResize();
    });
}

void TForm1::FormResize()
{
    Bevel1->setGeometry(0, Bevel1->y(), frameGeometry().width(), Bevel1->height());
    m_statusLine->RichEdit1Change();
    m_statusLine->scheduleUpdate();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DocumentFiles::localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QStringList files = DocumentFiles::localFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    Dialogs::reportingErrors(this, [this, &files] { m_files->openDropped(files); });
}
