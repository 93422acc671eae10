#include "shell/Bars.h"

#include "shell/MenuMarks.h"

#include <QAction>
#include <QWidget>

Bars::Bars(const Controls& toolbar, const Controls& statusLine, const Controls& hints)
    : m_bars{toolbar, statusLine, hints}
{
}

bool Bars::isShown(Bar bar) const
{
    return !m_bars[bar].panel->isHidden();
}

void Bars::rereadMarks()
{
    for (const Controls& bar : m_bars)
        bar.menuBarItem->setChecked(!bar.panel->isHidden());
}

void Bars::showFromMark(Bar bar, QObject* sender)
{
    if (const std::optional<bool> shown = flippedMark(sender))
        m_bars[bar].panel->setVisible(*shown);
}

void Bars::hideToolbar()
{
    m_bars[Toolbar].panel->hide();
    m_bars[Toolbar].menuBarItem->setChecked(false);
}

void Bars::apply(bool toolbar, bool statusLine, bool hints)
{
    const bool shown[] = {toolbar, statusLine, hints};
    for (int bar : {Toolbar, StatusLine, Hints}) {
        m_bars[bar].panel->setVisible(shown[bar]);
        m_bars[bar].menuBarItem->setChecked(shown[bar]);
        for (QAction* repeat : m_bars[bar].repeats)
            repeat->setChecked(shown[bar]);
    }
}
