#include "platform/CdPlayerBar.h"

#include "platform/Dialogs.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

namespace {

struct ButtonLook {
    CdPlayerBar::Button button;
    const char* name;
    const char* text;
};

const ButtonLook Looks[] = {
    {CdPlayerBar::Play, "btnPlay", "Play"},         {CdPlayerBar::Pause, "btnPause", "Pause"},
    {CdPlayerBar::Stop, "btnStop", "Stop"},         {CdPlayerBar::Next, "btnNext", "Next"},
    {CdPlayerBar::Previous, "btnPrev", "Previous"}, {CdPlayerBar::Eject, "btnEject", "Eject"},
};

// The buttons' symbols, drawn here rather than taken from an icon theme: the
// bar is too narrow for words and a theme may have no media symbols at all.
// The disabled look is the style's greyed form of the same drawing.
QIcon symbol(CdPlayerBar::Button button)
{
    constexpr int Size = 16;
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    auto triangle = [&](QPointF a, QPointF b, QPointF c) {
        QPainterPath path;
        path.moveTo(a);
        path.lineTo(b);
        path.lineTo(c);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (button) {
    case CdPlayerBar::Play: triangle({4, 2}, {13, 8}, {4, 14}); break;
    case CdPlayerBar::Pause:
        p.drawRect(QRectF(4, 3, 3, 10));
        p.drawRect(QRectF(9, 3, 3, 10));
        break;
    case CdPlayerBar::Stop: p.drawRect(QRectF(4, 4, 8, 8)); break;
    case CdPlayerBar::Next:
        triangle({3, 3}, {10, 8}, {3, 13});
        p.drawRect(QRectF(10, 3, 2, 10));
        break;
    case CdPlayerBar::Previous:
        p.drawRect(QRectF(4, 3, 2, 10));
        triangle({13, 3}, {6, 8}, {13, 13});
        break;
    case CdPlayerBar::Eject:
        triangle({2, 9}, {8, 3}, {14, 9});
        p.drawRect(QRectF(2, 11, 12, 2));
        break;
    }
    p.end();
    return QIcon(pixmap);
}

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
        b->setIcon(symbol(Looks[i].button));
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
    m_device = device;
    if (m_device)
        enableByMode();
    else
        setEnabledButtons({});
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
