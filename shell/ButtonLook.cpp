#include "shell/ButtonLook.h"

#include <QAction>
#include <QToolButton>

#include <utility>

ButtonLook::ButtonLook(std::vector<QToolButton*> buttons, Pair menuBar, Pair editorMenu)
    : m_buttons(std::move(buttons)), m_menuBar(menuBar), m_editorMenu(editorMenu)
{
}

void ButtonLook::mark(const Pair& pair, bool flat)
{
    pair.normal->setChecked(!flat);
    pair.flat->setChecked(flat);
}

void ButtonLook::setFlat(bool flat)
{
    for (QToolButton* button : m_buttons)
        button->setAutoRaise(flat);
}

void ButtonLook::chooseInMenuBar(bool flat)
{
    mark(m_menuBar, flat);
    setFlat(flat);
}

void ButtonLook::chooseInEditorMenu(const QObject* chosen)
{
    const bool flat = chosen != m_editorMenu.normal;
    mark(m_editorMenu, flat);
    setFlat(flat);
}

void ButtonLook::restoreDefault()
{
    mark(m_menuBar, true);
    mark(m_editorMenu, true);
    setFlat(true);
}
