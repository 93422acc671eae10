#include "shell/ButtonTips.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

void ButtonTips::add(QWidget* button, const QString& tip)
{
    m_tips.insert(button, tip);
    button->setAccessibleDescription(tip);
    button->installEventFilter(this);
    connect(button, &QObject::destroyed, this, [this](QObject* gone) { m_tips.remove(gone); });
}

bool ButtonTips::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    const auto tip = m_tips.constFind(watched);
    if (tip == m_tips.constEnd())
        return QObject::eventFilter(watched, event);
    auto* button = static_cast<QWidget*>(watched);
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), *tip, button, button->rect());
    return true;
}
