#pragma once
// The application's current hint: the hint (tool tip text) of the control under
// the mouse, in any window of the program; empty over a control without one.

#include <QObject>
#include <QPointer>

class HintTracker : public QObject {
    Q_OBJECT
public:
    // The one tracker of the application, installed on first use.
    static HintTracker& instance();

    QString hint() const { return m_hint; }

signals:
    void hintChanged(const QString& hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HintTracker(QObject* parent);
    void setHint(const QString& hint);

    QString m_hint;
};
