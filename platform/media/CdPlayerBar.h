#pragma once
// The player bar over a CD audio device: Play, Pause, Stop, Next, Previous and
// Eject. A button carries out its command on the device, sets the enabled
// buttons by the device's new mode, then tells postClick which button it was.
// Each report of the device sets them again, so that a disc that played to
// its end offers Play. Errors of the device go to the application's error box.

#include "platform/media/CdAudio.h"

#include <QFlags>
#include <QPointer>
#include <QWidget>

#include <array>

class QToolButton;

class CdPlayerBar : public QWidget {
    Q_OBJECT

public:
    enum Button { Play = 0x01, Pause = 0x02, Stop = 0x04, Next = 0x08, Previous = 0x10, Eject = 0x20 };
    Q_DECLARE_FLAGS(Buttons, Button)

    explicit CdPlayerBar(QWidget* parent = nullptr);

    void setDevice(CdAudio::Device* device);
    CdAudio::Device* device() const { return m_device; }

    Buttons enabledButtons() const;
    void setEnabledButtons(Buttons buttons);
    // Enables the buttons that make sense in the device's current mode.
    void enableByMode();

    QToolButton* button(Button which) const;
    // What a press of the button does.
    void click(Button which);

signals:
    void postClick(CdPlayerBar::Button button);

private:
    QPointer<CdAudio::Device> m_device;
    std::array<QToolButton*, 6> m_buttons{};
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CdPlayerBar::Buttons)
