#include "shell/StayOnTop.h"

#include "shell/MenuMarks.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

StayOnTop::StayOnTop(QWidget* window, QAction* menuBarItem, QAction* editorMenuItem)
    : m_window(window), m_menuBarItem(menuBarItem), m_editorMenuItem(editorMenuItem)
{
}

bool StayOnTop::isOn() const
{
    return m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void StayOnTop::followMark(QObject* sender)
{
    if (const std::optional<bool> onTop = flippedMark(sender))
        set(*onTop);
}

void StayOnTop::restoreDefault()
{
    m_menuBarItem->setChecked(false);
    m_editorMenuItem->setChecked(false);
    if (isOn())
        set(false);
}

void StayOnTop::set(bool onTop)
{
    // Changing the flag recreates the native window; the widgets, and with them
    // the document, its formatting and its modified flag, stay as they are.
    const Qt::WindowStates state = m_window->windowState();
    const bool wasVisible = m_window->isVisible();
    QWidget* focused = m_window->focusWidget();
    m_window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible) {
        m_window->setWindowState(state);
        m_window->show();
        // The window object stays the same, so nothing else tells the
        // application that its active window is back.
        m_window->activateWindow();
        QApplication::setActiveWindow(m_window);
        if (focused)
            focused->setFocus();
    }
}
