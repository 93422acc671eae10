#pragma once
// Tool tips of the toolbar's picture buttons, kept apart from the hint area:
// a control's hint is its tool tip text, and no control of the main window
// carries a hint, so the buttons keep theirs empty and their tips are shown
// from here.

#include <QHash>
#include <QObject>
#include <QString>

class QWidget;

class ButtonTips : public QObject {
public:
    explicit ButtonTips(QObject* parent) : QObject(parent) {}

    void add(QWidget* button, const QString& tip);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<const QObject*, QString> m_tips;
};
