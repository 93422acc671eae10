#include "platform/dialogs/HintTracker.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

HintTracker& HintTracker::instance()
{
    static HintTracker* tracker = new HintTracker(qApp);
    return *tracker;
}

HintTracker::HintTracker(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool HintTracker::eventFilter(QObject* watched, QEvent* event)
{
    // Enter reaches the innermost widget under the pointer last, so the hint of
    // the control itself wins over those of the panels around it. Leaving a
    // control without entering another puts the pointer over its parent.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Enter) {
        setHint(widget->toolTip());
    } else if (event->type() == QEvent::Leave) {
        QWidget* parent = widget->isWindow() ? nullptr : widget->parentWidget();
        setHint(parent ? parent->toolTip() : QString());
    }
    return QObject::eventFilter(watched, event);
}

void HintTracker::setHint(const QString& hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    emit hintChanged(m_hint);
}
