#include "platform/media/CdPlayerBar.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/media/PlayerButtonPictures.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

using PlayerButtonPictures::Kind;

struct ButtonLook {
    CdPlayerBar::Button button;
    const char* name;
    const char* text;
    Kind picture;
};

// The bar is too narrow for words: the buttons show their pictures and keep
// the word for the tool tip.
const ButtonLook Looks[] = {
    {CdPlayerBar::Play, "btnPlay", "Play", Kind::Play},
    {CdPlayerBar::Pause, "btnPause", "Pause", Kind::Pause},
    {CdPlayerBar::Stop, "btnStop", "Stop", Kind::Stop},
    {CdPlayerBar::Next, "btnNext", "Next", Kind::Next},
    {CdPlayerBar::Previous, "btnPrev", "Previous", Kind::Previous},
    {CdPlayerBar::Eject, "btnEject", "Eject", Kind::Eject},
};

int indexOf(CdPlayerBar::Button button)
{
    for (int i = 0; i < 6; ++i)
        if (Looks[i].button == button)
            return i;
    return 0;
}

}  // namespace

CdPlayerBar::CdPlayerBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(Looks[i].name));
        b->setToolTip(QString::fromLatin1(Looks[i].text));
        b->setText(QString::fromLatin1(Looks[i].text));
        b->setIcon(PlayerButtonPictures::icon(Looks[i].picture, 16, palette()));
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        const Button which = Looks[i].button;
        connect(b, &QToolButton::clicked, this, [this, which] { click(which); });
        layout->addWidget(b);
        m_buttons[i] = b;
    }
    setEnabledButtons({});
}

void CdPlayerBar::setDevice(CdAudio::Device* device)
{
    if (m_device)
        disconnect(m_device.data(), nullptr, this, nullptr);
    m_device = device;
    if (m_device) {
        connect(device, &CdAudio::Device::notify, this, &CdPlayerBar::enableByMode);
        enableByMode();
    } else {
        setEnabledButtons({});
    }
}

CdPlayerBar::Buttons CdPlayerBar::enabledButtons() const
{
    Buttons buttons;
    for (int i = 0; i < 6; ++i)
        if (m_buttons[i]->isEnabled())
            buttons |= Looks[i].button;
    return buttons;
}

void CdPlayerBar::setEnabledButtons(Buttons buttons)
{
    for (int i = 0; i < 6; ++i)
        m_buttons[i]->setEnabled(buttons.testFlag(Looks[i].button));
}

void CdPlayerBar::enableByMode()
{
    if (!m_device) {
        setEnabledButtons({});
        return;
    }
    switch (m_device->mode()) {
    case CdAudio::Mode::Playing: setEnabledButtons(Pause | Stop | Next | Previous | Eject); break;
    case CdAudio::Mode::Paused: setEnabledButtons(Play | Pause | Stop | Next | Previous | Eject); break;
    case CdAudio::Mode::Stopped: setEnabledButtons(Play | Next | Previous | Eject); break;
    case CdAudio::Mode::Open: setEnabledButtons(Eject); break;
    default: setEnabledButtons({}); break;
    }
}

QToolButton* CdPlayerBar::button(Button which) const
{
    return m_buttons[indexOf(which)];
}

void CdPlayerBar::click(Button which)
{
    if (!m_device)
        return;
    bool done = false;
    Dialogs::reportingErrors(window(), [&] {
        switch (which) {
        case Play: m_device->play(); break;
        case Pause:
            if (m_device->mode() == CdAudio::Mode::Paused)
                m_device->play();
            else
                m_device->pause();
            break;
        case Stop: m_device->stop(); break;
        case Next: m_device->next(); break;
        case Previous: m_device->previous(); break;
        case Eject: m_device->eject(); break;
        }
        done = true;
    });
    enableByMode();
    // A command that failed is not followed by the bar's report.
    if (done)
        emit postClick(which);
}
