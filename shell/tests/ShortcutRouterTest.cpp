// The shortcut router over a small window laid out like the main window: a
// toolbar panel with its context menu, the find panel, the editor with its
// context menu, and a menu bar whose items share keys with the editor's menu.

#include "shell/ShortcutRouter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStyleOptionMenuItem>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// A menu that tells what text it shows for an item (caption, tab, key text).
class ProbeMenu : public QMenu {
public:
    using QMenu::QMenu;
    QString shownText(QAction* item) const
    {
        QStyleOptionMenuItem option;
        initStyleOption(&option, item);
        return option.text;
    }
};

// One menu item: the names from the top of its menu down to it, and its key.
struct Item {
    const char* path;
    const char* shortcut;
};

// The menu bar: a part of the real one, plus a few keys that only these tests
// give (Ctrl+B, F8, Ctrl++, the second Ctrl+F6) to reach the corners of the search.
const Item menuBarItems[] = {
    {"File1>New1", "Ctrl+N"},
    {"File1>Save1", "Ctrl+S"},
    {"File1>SaveAs1", "F12"},
    {"File1>SendFile1", "F4"},
    {"File1>PrinterSetup1", "F5"},
    {"File1>Exit1", "Alt+X"},
    {"Edit1>Undo1", "Ctrl+Z"},
    {"Edit1>Paste1", "Ctrl+V"},
    {"Edit1>Delete1", "Del"},
    {"Edit1>TimeDate1>Date1", "Ctrl+F6"},
    {"Edit1>Clear1>Clipboard1", "Ctrl+F6"},
    {"Edit1>Clear1>Document1", "F8"},
    {"Text1>LargerFont1", "Ctrl++"},
    {"Options1>Buttons1>Normal1", "Ctrl+B"},
    {"Options1>ShowToolbar1", "Ctrl+5"},
    {"Help1>About1", "F12"},
};
const Item editorMenuItems[] = {
    {"Undo2", "Ctrl+Z"},
    {"Paste2", "Ctrl+V"},
    {"Delete2", "Del"},
    {"TimeDate2>Date2", "Ctrl+F6"},
    {"Show1>ShowToolbar2", "Ctrl+5"},
};
const Item toolbarMenuItems[] = {
    {"ShowHints2", ""},
    {"Hide1", "F3"},
};
// A context menu of the window itself: a parent of every control.
const Item windowMenuItems[] = {
    {"WindowF3", "F3"},
    {"WindowF4", "F4"},
};

// Records the key presses that reach a control, modifier keys pressed alone left out.
class KeySpy : public QObject {
public:
    explicit KeySpy(QObject* watched) { watched->installEventFilter(this); }
    QList<QKeyCombination> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QKeyCombination key = shortcutKeyOf(*static_cast<QKeyEvent*>(event));
        if (key.key() != Qt::Key_unknown)
            keys.append(key);
        return false;
    }
};

QKeyCombination chord(const char* text)
{
    return QKeySequence(QString::fromLatin1(text))[0];
}

}  // namespace

class ShortcutRouterTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keyMatching_data();
    void keyMatching();
    void routing_data();
    void routing();
    void keysWithoutItemReachTheControl_data();
    void keysWithoutItemReachTheControl();
    void typingStillWorks();
    void otherWindowsKeepTheirKeys();
    void itemMayRunAModalDialog();
    void openMenuKeepsItsKeys();
    void qtShortcutMapNeverFires();
    void menusShowTheKeys();

private:
    QWidget* control(const QString& name) const;
    QAction* item(const QString& name) const;
    void focus(QWidget* widget);
    void press(QKeyCombination key);
    QWidget* build(QWidget* root, const Item* first, const Item* last);
    static QString textOf(const QWidget* widget);

    std::unique_ptr<QMainWindow> m_form;
    ShortcutRouter* m_router = nullptr;
    QStringList m_log;  // "open:Menu" for each aboutToShow, the item name for each trigger
    QTimer m_guard;
    bool m_strayModal = false;
};

QWidget* ShortcutRouterTest::build(QWidget* root, const Item* first, const Item* last)
{
    for (const Item* row = first; row != last; ++row) {
        const QStringList names = QString::fromLatin1(row->path).split(u'>');
        QWidget* menu = root;
        for (qsizetype i = 0; i + 1 < names.size(); ++i) {
            QMenu* submenu = nullptr;
            for (QAction* existing : menu->actions()) {
                if (existing->objectName() == names[i])
                    submenu = existing->menu();
            }
            if (!submenu) {
                submenu = new ProbeMenu(names[i], menu);
                submenu->setObjectName(names[i]);
                submenu->menuAction()->setObjectName(names[i]);
                menu->addAction(submenu->menuAction());
                connect(submenu, &QMenu::aboutToShow, this, [this, name = names[i]] { m_log << "open:" + name; });
            }
            menu = submenu;
        }
        auto* action = new QAction(names.last(), menu);
        action->setObjectName(names.last());
        menu->addAction(action);
        if (*row->shortcut)
            setDisplayShortcut(action, QKeySequence(QString::fromLatin1(row->shortcut)));
        connect(action, &QAction::triggered, this, [this, name = names.last()] { m_log << name; });
    }
    return root;
}

void ShortcutRouterTest::init()
{
    m_log.clear();
    m_strayModal = false;
    // A modal box nobody answers would hang the test: close it and fail instead.
    m_guard.setInterval(5000);
    connect(&m_guard, &QTimer::timeout, this, [this] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            m_strayModal = true;
            modal->close();
        }
    });
    m_guard.start();

    m_form = std::make_unique<QMainWindow>();
    m_form->setObjectName("Form1");
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* toolbar = new QFrame;
    toolbar->setObjectName("Panel1");
    auto* fontName = new QLineEdit(toolbar);
    fontName->setObjectName("FontName");
    auto* findPanel = new QFrame;
    findPanel->setObjectName("Panel4");
    auto* findBox = new QLineEdit(findPanel);
    findBox->setObjectName("Fedit");
    auto* editor = new QTextEdit;
    editor->setObjectName("RichEdit1");
    layout->addWidget(toolbar);
    layout->addWidget(findPanel);
    layout->addWidget(editor);
    m_form->setCentralWidget(central);

    QMenuBar* menuBar = m_form->menuBar();
    menuBar->setObjectName("MainMenu1");
    build(menuBar, std::begin(menuBarItems), std::end(menuBarItems));
    auto* editorMenu = new ProbeMenu(m_form.get());
    editorMenu->setObjectName("PopupMenu2");
    build(editorMenu, std::begin(editorMenuItems), std::end(editorMenuItems));
    connect(editorMenu, &QMenu::aboutToShow, this, [this] { m_log << "open:PopupMenu2"; });
    auto* toolbarMenu = new ProbeMenu(m_form.get());
    build(toolbarMenu, std::begin(toolbarMenuItems), std::end(toolbarMenuItems));
    auto* windowMenu = new ProbeMenu(m_form.get());
    build(windowMenu, std::begin(windowMenuItems), std::end(windowMenuItems));
    // A submenu item with a key of its own, ahead of its sub-item with the same key.
    setDisplayShortcut(item("Clear1"), QKeySequence("F8"));

    m_router = new ShortcutRouter(m_form.get());
    m_router->setMenuBar(menuBar);
    m_router->setContextMenu(editor, editorMenu);
    m_router->setContextMenu(toolbar, toolbarMenu);
    m_router->setContextMenu(m_form.get(), windowMenu);
    m_router->keepEditingKeys(findBox);
    m_router->keepEditingKeys(fontName);
    auto logging = [this](const char* entry) { return [this, entry] { m_log << QString::fromLatin1(entry); }; };
    m_router->setKeyCommand(findBox, chord("Return"), logging("command:Return"));
    m_router->setKeyCommand(nullptr, chord("F2"), logging("command:F2"));
    m_router->setKeyCommand(findBox, chord("F2"), logging("command:Fedit F2"));
    m_router->setKeyCommand(nullptr, chord("Ctrl+S"), logging("command:Ctrl+S"));

    QGuiApplication::clipboard()->setText("XYZ");
    m_form->resize(500, 300);
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));

    // Text in both edit boxes, caret at the start, an undo step: keys that
    // leak to them would show.
    for (const char* name : {"Fedit", "RichEdit1"}) {
        focus(control(name));
        QTest::keyClicks(control(name), "abc");
    }
    qobject_cast<QLineEdit*>(control("Fedit"))->setCursorPosition(0);
    qobject_cast<QTextEdit*>(control("RichEdit1"))->moveCursor(QTextCursor::Start);
    m_log.clear();
}

void ShortcutRouterTest::cleanup()
{
    m_guard.stop();
    m_guard.disconnect();
    m_form.reset();
    QVERIFY(!m_strayModal);
}

QWidget* ShortcutRouterTest::control(const QString& name) const
{
    auto* widget = m_form->findChild<QWidget*>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

QAction* ShortcutRouterTest::item(const QString& name) const
{
    auto* action = m_form->findChild<QAction*>(name);
    if (!action)
        qFatal("no item %s", qPrintable(name));
    return action;
}

void ShortcutRouterTest::focus(QWidget* widget)
{
    widget->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), widget);
}

// Through the window, as the window system delivers a key: Qt's shortcut map
// gets its chance first, then the focused control.
void ShortcutRouterTest::press(QKeyCombination key)
{
    QWindow* window = QGuiApplication::focusWindow();
    QVERIFY(window);
    QTest::keyClick(window, key.key(), key.keyboardModifiers());
}

QString ShortcutRouterTest::textOf(const QWidget* widget)
{
    if (auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->text();
    if (auto* text = qobject_cast<const QTextEdit*>(widget))
        return text->toPlainText();
    return {};
}

void ShortcutRouterTest::keyMatching_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("matches");

    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    const int keypad = Qt::KeypadModifier;
    QTest::newRow("same chord") << int(Qt::Key_S) << ctrl << QKeySequence("Ctrl+S") << true;
    QTest::newRow("Shift matters with letters") << int(Qt::Key_S) << (ctrl | shift) << QKeySequence("Ctrl+S") << false;
    QTest::newRow("Shift matters with named keys") << int(Qt::Key_F12) << shift << QKeySequence("F12") << false;
    QTest::newRow("Shift+Del is not Del") << int(Qt::Key_Delete) << shift << QKeySequence("Del") << false;
    QTest::newRow("Alt is not Ctrl") << int(Qt::Key_X) << alt << QKeySequence("Ctrl+X") << false;
    QTest::newRow("no Ctrl is not Ctrl") << int(Qt::Key_V) << 0 << QKeySequence("Ctrl+V") << false;
    QTest::newRow("symbol made with Shift") << int(Qt::Key_Plus) << (ctrl | shift) << QKeySequence("Ctrl++") << true;
    QTest::newRow("symbol with the Shift written")
        << int(Qt::Key_Plus) << (ctrl | shift) << QKeySequence("Ctrl+Shift++") << true;
    QTest::newRow("digit made with Shift") << int(Qt::Key_1) << (ctrl | shift) << QKeySequence("Ctrl+1") << true;
    QTest::newRow("the symbol above a digit is not the digit")
        << int(Qt::Key_Exclam) << (ctrl | shift) << QKeySequence("Ctrl+1") << false;
    QTest::newRow("keypad Del") << int(Qt::Key_Delete) << keypad << QKeySequence("Del") << true;
    QTest::newRow("keypad digit") << int(Qt::Key_3) << (ctrl | keypad) << QKeySequence("Ctrl+3") << true;
    QTest::newRow("Backtab is Shift+Tab") << int(Qt::Key_Backtab) << shift << QKeySequence("Shift+Tab") << true;
    QTest::newRow("two-key shortcuts are not menu keys")
        << int(Qt::Key_K) << ctrl << QKeySequence("Ctrl+K, Ctrl+C") << false;
    QTest::newRow("a modifier alone is no key")
        << int(Qt::Key_Control) << ctrl << QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Control)) << false;
}

void ShortcutRouterTest::keyMatching()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, matches);
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(shortcutMatches(shortcut, shortcutKeyOf(event)), matches);
}

void ShortcutRouterTest::routing_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("disabled");
    QTest::addColumn<QStringList>("log");

    auto row = [](const char* name, const char* focused, const char* key, QStringList log, const char* disabled = "") {
        QTest::newRow(name) << QString(focused) << chord(key) << QString(disabled) << log;
    };
    row("editor: shared key reaches the editor's menu", "RichEdit1", "Ctrl+V", {"Paste2"});
    row("editor: shared Del reaches the editor's menu", "RichEdit1", "Del", {"Delete2"});
    row("editor: shared Ctrl+Z reaches the editor's menu", "RichEdit1", "Ctrl+Z", {"Undo2"});
    row("editor: Ctrl+5 opens Show first", "RichEdit1", "Ctrl+5", {"open:Show1", "ShowToolbar2"});
    row("find box: Ctrl+5 opens Options first", "Fedit", "Ctrl+5", {"open:Options1", "ShowToolbar1"});
    row("submenus open outermost first", "Fedit", "Ctrl+B", {"open:Options1", "open:Buttons1", "Normal1"});
    row("F12 reaches Save As, never About", "RichEdit1", "F12", {"open:File1", "SaveAs1"});
    row("sub-items before the next sibling", "Fedit", "Ctrl+F6", {"open:Edit1", "open:TimeDate1", "Date1"});
    row("editor: its own Time / Date first", "RichEdit1", "Ctrl+F6", {"open:TimeDate2", "Date2"});
    row("an item before its sub-items", "Fedit", "F8", {"open:Edit1", "open:Clear1"});
    row("the parent's context menu", "FontName", "F3", {"Hide1"});
    row("the nearest parent's menu first", "Fedit", "F3", {"WindowF3"});
    row("the window's context menu before the menu bar", "FontName", "F4", {"WindowF4"});
    row("Alt+X", "Fedit", "Alt+X", {"open:File1", "Exit1"});
    row("symbol typed with Shift", "Fedit", "Ctrl+Shift++", {"open:Text1", "LargerFont1"});
    row("menu bar focused: acts once", "MainMenu1", "Ctrl+S", {"open:File1", "Save1"});
    row("disabled Save swallows Ctrl+S", "Fedit", "Ctrl+S", {"open:File1"}, "Save1");
    row("disabled New still keeps Ctrl+N from the find box", "Fedit", "Ctrl+N", {"open:File1"}, "New1");
    row("disabled editor Delete still keeps Del from the editor", "RichEdit1", "Del", {}, "Delete2");
    row("disabled submenu: nothing beneath it runs", "Fedit", "Ctrl+F6", {"open:Edit1"}, "TimeDate1");
    row("disabled menu bar title: nothing runs", "Fedit", "Ctrl+F6", {}, "Edit1");
    row("a key of the focused control's own", "Fedit", "Return", {"command:Return"});
    row("the control's key before the window's", "Fedit", "F2", {"command:Fedit F2"});
    row("a key of the window's, anywhere", "RichEdit1", "F2", {"command:F2"});
    row("menu items before the window's keys", "Fedit", "Ctrl+S", {"open:File1", "Save1"});
}

void ShortcutRouterTest::routing()
{
    QFETCH(QString, focused);
    QFETCH(QKeyCombination, key);
    QFETCH(QString, disabled);
    QFETCH(QStringList, log);

    if (!disabled.isEmpty())
        item(disabled)->setEnabled(false);
    QWidget* target = control(focused);
    focus(target);
    const QString textBefore = textOf(target);
    KeySpy spy(target);

    press(key);

    QCOMPARE(m_log, log);
    QVERIFY2(spy.keys.isEmpty(), "the key went on to the control");
    QCOMPARE(textOf(target), textBefore);
}

void ShortcutRouterTest::keysWithoutItemReachTheControl_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QKeyCombination>("key");
    QTest::newRow("find box: a letter") << QString("Fedit") << chord("Q");
    QTest::newRow("find box: Ctrl+Shift+S is not Ctrl+S") << QString("Fedit") << chord("Ctrl+Shift+S");
    QTest::newRow("editor: Shift+F12 is not F12") << QString("RichEdit1") << chord("Shift+F12");
    QTest::newRow("editor: Backspace") << QString("RichEdit1") << chord("Backspace");
    QTest::newRow("toolbar box: Ctrl+Shift+Z is not Ctrl+Z") << QString("FontName") << chord("Ctrl+Shift+Z");
    QTest::newRow("editor: the find box's key is not the editor's") << QString("RichEdit1") << chord("Return");
    // The boxes that keep their editing keys.
    QTest::newRow("find box keeps Ctrl+V") << QString("Fedit") << chord("Ctrl+V");
    QTest::newRow("find box keeps Del") << QString("Fedit") << chord("Del");
    QTest::newRow("find box keeps Ctrl+Z") << QString("Fedit") << chord("Ctrl+Z");
    QTest::newRow("toolbar box keeps Ctrl+V") << QString("FontName") << chord("Ctrl+V");
    QTest::newRow("toolbar box keeps Del") << QString("FontName") << chord("Del");
}

void ShortcutRouterTest::keysWithoutItemReachTheControl()
{
    QFETCH(QString, focused);
    QFETCH(QKeyCombination, key);
    QWidget* target = control(focused);
    focus(target);
    KeySpy spy(target);

    press(key);

    QCOMPARE(spy.keys, QList<QKeyCombination>{key});
    QCOMPARE(m_log, QStringList());
}

void ShortcutRouterTest::typingStillWorks()
{
    auto* findBox = qobject_cast<QLineEdit*>(control("Fedit"));
    focus(findBox);
    findBox->clear();
    QTest::keyClicks(findBox, "hello");
    press(chord("Backspace"));
    press(chord("Home"));
    press(chord("Shift+End"));
    QCOMPARE(findBox->text(), QString("hell"));
    QCOMPARE(findBox->selectedText(), QString("hell"));
    QCOMPARE(m_log, QStringList());
}

void ShortcutRouterTest::otherWindowsKeepTheirKeys()
{
    // A dialog of the main window is a window of its own, with its own keys.
    QDialog dialog(m_form.get());
    auto* box = new QLineEdit(&dialog);
    int dialogSaves = 0;
    auto* save = new QShortcut(QKeySequence("Ctrl+S"), &dialog);
    connect(save, &QShortcut::activated, this, [&] { ++dialogSaves; });
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    focus(box);

    QTest::keyClicks(box, "abc");
    press(chord("Ctrl+V"));
    press(chord("Home"));
    press(chord("Del"));
    press(chord("Ctrl+S"));
    press(chord("F12"));

    QCOMPARE(box->text(), QString("bcXYZ"));
    QCOMPARE(dialogSaves, 1);
    QCOMPARE(m_log, QStringList());
}

void ShortcutRouterTest::itemMayRunAModalDialog()
{
    // As Save As and Font do: the item's action runs a dialog's own event
    // loop inside the key's delivery.
    QString typed;
    connect(item("PrinterSetup1"), &QAction::triggered, this, [&] {
        QDialog dialog(m_form.get());
        auto* box = new QLineEdit(&dialog);
        QTimer::singleShot(0, &dialog, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            focus(box);
            QTest::keyClicks(box, "ab");
            press(chord("Ctrl+V"));
            press(chord("F5"));
            typed = box->text();
            dialog.accept();
        });
        dialog.exec();
    });
    focus(control("Fedit"));

    press(chord("F5"));
    QCOMPARE(typed, QString("abXYZ"));
    QCOMPARE(m_log, (QStringList{"open:File1", "PrinterSetup1"}));

    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    focus(control("Fedit"));
    press(chord("Ctrl+F6"));
    QCOMPARE(m_log, (QStringList{"open:File1", "PrinterSetup1", "open:Edit1", "open:TimeDate1", "Date1"}));
}

void ShortcutRouterTest::openMenuKeepsItsKeys()
{
    focus(control("RichEdit1"));
    auto* editorMenu = m_form->findChild<QMenu*>("PopupMenu2");
    editorMenu->popup(m_form->mapToGlobal(QPoint(50, 50)));
    QTRY_COMPARE(QApplication::activePopupWidget(), editorMenu);

    press(chord("Ctrl+V"));
    QCOMPARE(m_log, QStringList{"open:PopupMenu2"});
    QVERIFY(editorMenu->isVisible());

    // Down picks the first item, Return runs it: the menu's own keys.
    press(chord("Down"));
    press(chord("Return"));
    QCOMPARE(m_log, (QStringList{"open:PopupMenu2", "Undo2"}));
    QVERIFY(!editorMenu->isVisible());
}

void ShortcutRouterTest::qtShortcutMapNeverFires()
{
    // Without the router only Qt's own shortcut handling is left, and every
    // item key must do nothing in any control, the menu bar included (with
    // the menu bar focused, Qt would match the items of its menus).
    delete m_router;
    const QList<QAction*> items = m_form->findChildren<QAction*>();
    QList<QKeyCombination> keys;
    for (const QAction* action : items) {
        if (!action->shortcut().isEmpty())
            keys.append(action->shortcut()[0]);
    }
    QVERIFY(keys.size() > 20);
    for (const char* name : {"Fedit", "RichEdit1", "FontName", "MainMenu1"}) {
        for (QKeyCombination key : std::as_const(keys)) {
            focus(control(name));
            press(key);
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
    }
    const QStringList triggered = m_log.filter(QRegularExpression("^(?!open:)"));
    QCOMPARE(triggered, QStringList());
}

void ShortcutRouterTest::menusShowTheKeys()
{
    auto* file = m_form->findChild<ProbeMenu*>("File1");
    auto* editorMenu = m_form->findChild<ProbeMenu*>("PopupMenu2");
    QCOMPARE(file->shownText(item("Save1")), QString("Save1\tCtrl+S"));
    QCOMPARE(file->shownText(item("SaveAs1")), QString("SaveAs1\tF12"));
    QCOMPARE(editorMenu->shownText(item("Delete2")), QString("Delete2\tDel"));
    QCOMPARE(editorMenu->shownText(item("Paste2")), QString("Paste2\tCtrl+V"));
    // Disabled, the item still shows its key.
    item("Paste2")->setEnabled(false);
    QCOMPARE(editorMenu->shownText(item("Paste2")), QString("Paste2\tCtrl+V"));
}

QTEST_MAIN(ShortcutRouterTest)
#include "ShortcutRouterTest.moc"
