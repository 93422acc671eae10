#include "shell/MenuFocus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

MenuFocus::MenuFocus(QMenuBar* menuBar) : QObject(menuBar), m_menuBar(menuBar)
{
    for (QMenu* menu : menuBar->findChildren<QMenu*>())
        menu->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_menuBar && now != m_menuBar && now->window() == m_menuBar->window())
            m_lastFocus = now;
    });
}

bool MenuFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        qobject_cast<QMenu*>(watched)) {
        // The menu closes first, and only then hands the focus to the menu
        // bar: look once it has.
        QTimer::singleShot(0, this, [this] { leaveKeyboardMode(); });
    }
    return false;
}

void MenuFocus::leaveKeyboardMode()
{
    if (!m_menuBar || QApplication::activePopupWidget() || QApplication::focusWidget() != m_menuBar)
        return;
    // Escape on the menu bar itself ends its keyboard mode; the focus then
    // goes where it was before the menu opened.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(m_menuBar, &escape);
    if (m_lastFocus && QApplication::focusWidget() != m_lastFocus)
        m_lastFocus->setFocus(Qt::MenuBarFocusReason);
}
