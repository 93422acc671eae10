#include "shell/ShortcutRouter.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <algorithm>

namespace {

// Swallows the shortcut events Qt's shortcut map sends to display-only items.
// Their context (Qt::WidgetShortcut) already keeps the map from matching them
// almost always, but not while the menu bar itself holds the focus (keyboard
// navigation of the menu bar): the map then finds every item of its menus.
class ShortcutEventSink : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Shortcut; }
};

QObject* shortcutEventSink()
{
    static QPointer<ShortcutEventSink> sink;
    if (!sink)
        sink = new ShortcutEventSink(QCoreApplication::instance());
    return sink;
}

QKeyCombination normalised(QKeyCombination key)
{
    Qt::KeyboardModifiers modifiers =
        key.keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    Qt::Key code = key.key();
    if (code == Qt::Key_Backtab) {
        code = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    return QKeyCombination(modifiers, code);
}

// A printable key that is not a letter: for these the key code is the symbol
// the layout produced, Shift included. Letters keep Shift significant (Ctrl+A
// and Ctrl+Shift+A differ), and so do the named keys (F1, Del, Space, Tab).
bool isSymbol(Qt::Key code)
{
    const int c = int(code);
    if (c <= 0x20 || c >= 0x110000)
        return false;
    const auto ch = char32_t(c);
    return QChar::isPrint(ch) && !QChar::isLetter(ch);
}

}  // namespace

void setDisplayShortcut(QAction* action, const QKeySequence& shortcut)
{
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setShortcutVisibleInContextMenu(true);
    action->setShortcut(shortcut);
    action->installEventFilter(shortcutEventSink());
}

QKeyCombination shortcutKeyOf(const QKeyEvent& event)
{
    switch (event.key()) {
    case 0:
    case Qt::Key_unknown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock: return Qt::Key_unknown;
    default: return normalised(QKeyCombination(event.modifiers(), Qt::Key(event.key())));
    }
}

bool shortcutMatches(const QKeySequence& shortcut, QKeyCombination key)
{
    if (shortcut.count() != 1 || key.key() == Qt::Key_unknown)
        return false;
    const QKeyCombination wanted = normalised(shortcut[0]);
    key = normalised(key);
    if (wanted == key)
        return true;
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
    return (modifiers & Qt::ShiftModifier) && isSymbol(key.key()) &&
           wanted == QKeyCombination(modifiers & ~Qt::ShiftModifier, key.key());
}

ShortcutRouter::ShortcutRouter(QWidget* window) : QObject(window), m_window(window->window())
{
    qApp->installEventFilter(this);
}

ShortcutRouter::~ShortcutRouter()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void ShortcutRouter::setContextMenu(QWidget* control, QMenu* menu)
{
    m_contextMenus.removeIf([control](const ContextMenu& entry) { return !entry.control || entry.control == control; });
    if (menu)
        m_contextMenus.append({control, menu});
}

QMenu* ShortcutRouter::contextMenu(const QWidget* control) const
{
    for (const ContextMenu& entry : m_contextMenus) {
        if (entry.control && entry.control == control)
            return entry.menu;
    }
    return nullptr;
}

void ShortcutRouter::setMenuBar(QMenuBar* menuBar)
{
    m_menuBar = menuBar;
}

void ShortcutRouter::keepEditingKeys(QWidget* control)
{
    m_editingKeyKeepers.removeAll(nullptr);
    if (!m_editingKeyKeepers.contains(control))
        m_editingKeyKeepers.append(control);
}

bool ShortcutRouter::isEditingKey(QKeyCombination key)
{
    static const QKeyCombination keys[] = {
        Qt::CTRL | Qt::Key_A,
        Qt::CTRL | Qt::Key_C,
        Qt::CTRL | Qt::Key_X,
        Qt::CTRL | Qt::Key_V,
        Qt::CTRL | Qt::Key_Z,
        Qt::CTRL | Qt::SHIFT | Qt::Key_Z,
        QKeyCombination(Qt::Key_Delete),
    };
    key = normalised(key);
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

void ShortcutRouter::setKeyCommand(QWidget* control, QKeyCombination key, std::function<void()> command)
{
    m_keyCommands.append({control == nullptr, control, normalised(key), std::move(command)});
}

QAction* ShortcutRouter::itemFor(const QWidget* focus, QKeyCombination key) const
{
    return find(focus, key).item;
}

bool ShortcutRouter::press(const QWidget* focus, QKeyCombination key)
{
    const Hit hit = find(focus, key);
    if (!hit.found())
        return false;
    run(hit);
    return true;
}

namespace {

struct Search {
    QKeyCombination key;
    QSet<const QMenu*> visited;  // a menu reachable twice (or from itself) is searched once
    QList<QAction*> path;

    QAction* in(const QList<QAction*>& items)
    {
        for (QAction* item : items) {
            if (item->isSeparator() || !item->isVisible())
                continue;
            const QList<QKeySequence> shortcuts = item->shortcuts();
            for (const QKeySequence& shortcut : shortcuts) {
                if (shortcutMatches(shortcut, key))
                    return item;
            }
            QMenu* submenu = item->menu();
            if (!submenu || visited.contains(submenu))
                continue;
            visited.insert(submenu);
            path.append(item);
            if (QAction* found = in(submenu->actions()))
                return found;
            path.removeLast();
        }
        return nullptr;
    }
};

}  // namespace

namespace {

bool isInside(const QWidget* focus, const QWidget* control)
{
    for (const QWidget* w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w == control)
            return true;
    }
    return false;
}

}  // namespace

ShortcutRouter::Hit ShortcutRouter::find(const QWidget* focus, QKeyCombination key) const
{
    if (!focus || key.key() == Qt::Key_unknown)
        return {};
    if (isEditingKey(key)) {
        for (const QPointer<QWidget>& keeper : m_editingKeyKeepers) {
            if (keeper && isInside(focus, keeper))
                return {};
        }
    }
    QList<QWidget*> menus;
    for (const QWidget* control = focus; control; control = control->parentWidget()) {
        if (QMenu* menu = contextMenu(control))
            menus.append(menu);
        if (control->isWindow())
            break;
    }
    if (m_menuBar)
        menus.append(m_menuBar);
    for (QWidget* menu : menus) {
        Search search{key, {}, {}};
        if (QAction* item = search.in(menu->actions()))
            return {item, search.path, {}};
    }
    const QKeyCombination pressed = normalised(key);
    for (const bool windowWide : {false, true}) {
        for (const KeyCommand& entry : m_keyCommands) {
            if (entry.windowWide == windowWide && entry.key == pressed &&
                (windowWide || (entry.control && isInside(focus, entry.control))))
                return {nullptr, {}, entry.command};
        }
    }
    return {};
}

void ShortcutRouter::run(const Hit& hit)
{
    // Runs can nest (an item may open a modal dialog whose loop routes more
    // keys), and an item may even close the window and so delete the router.
    // Each step may change the menus (that is what aboutToShow is for), so
    // every pointer is checked again before it is used.
    if (hit.command) {
        // A copy: the command may change the table it came from.
        const std::function<void()> command = hit.command;
        command();
        return;
    }
    QList<QPointer<QAction>> above(hit.submenusAbove.begin(), hit.submenusAbove.end());
    QPointer<QAction> item = hit.item;
    for (const QPointer<QAction>& submenu : above) {
        if (!submenu || !submenu->isEnabled() || !submenu->menu())
            return;
        emit submenu->menu()->aboutToShow();
    }
    if (!item || !item->isEnabled())
        return;
    if (QMenu* submenu = item->menu())
        emit submenu->aboutToShow();
    else
        item->trigger();
}

QWidget* ShortcutRouter::routedFocus(QObject* receiver) const
{
    if (!m_window || !receiver->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(receiver);
    if (widget->window() != m_window)
        return nullptr;
    // A key that the focused control ignores travels on to its parents and
    // passes this filter again at each of them; it is routed at its first stop.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus != widget)
        return nullptr;
    return widget;
}

bool ShortcutRouter::eventFilter(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    const QWidget* focus = routedFocus(receiver);
    if (!focus)
        return false;
    const QKeyCombination key = shortcutKeyOf(*static_cast<QKeyEvent*>(event));
    if (type == QEvent::ShortcutOverride) {
        // Claiming the override keeps Qt's shortcut map away from a key that a
        // menu item takes; the key then comes back here as a KeyPress.
        if (!find(focus, key).found())
            return false;
        event->accept();
        return true;
    }
    if (!press(focus, key))
        return false;
    event->accept();
    return true;
}
