#include "accessories/MediaPlayerBar.h"

#include "platform/MediaClips.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

namespace {

// The bar's pictures where the icon theme has none, drawn on a 16 x 16 grid
// (the symbol fonts at hand lack some of the media signs).
enum class Symbol { Play, Pause, Stop, Next, Previous, Step, Back, Record, Eject };

QPainterPath triangle(qreal left, qreal right, qreal top, qreal bottom)
{
    // Points towards right when right > left, towards left otherwise.
    QPainterPath path;
    path.moveTo(left, top);
    path.lineTo(right, (top + bottom) / 2);
    path.lineTo(left, bottom);
    path.closeSubpath();
    return path;
}

QIcon drawnIcon(Symbol symbol, const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    switch (symbol) {
    case Symbol::Play: painter.drawPath(triangle(4, 13, 2, 14)); break;
    case Symbol::Pause:
        painter.drawRect(QRectF(3, 2, 3.5, 12));
        painter.drawRect(QRectF(9.5, 2, 3.5, 12));
        break;
    case Symbol::Stop: painter.drawRect(QRectF(3, 3, 10, 10)); break;
    case Symbol::Next:
        painter.drawPath(triangle(3, 11, 3, 13));
        painter.drawRect(QRectF(11, 3, 2.5, 10));
        break;
    case Symbol::Previous:
        painter.drawRect(QRectF(2.5, 3, 2.5, 10));
        painter.drawPath(triangle(13, 5, 3, 13));
        break;
    case Symbol::Step:
        painter.drawPath(triangle(1, 8, 4, 12));
        painter.drawPath(triangle(8, 15, 4, 12));
        break;
    case Symbol::Back:
        painter.drawPath(triangle(15, 8, 4, 12));
        painter.drawPath(triangle(8, 1, 4, 12));
        break;
    case Symbol::Record: painter.drawEllipse(QRectF(3, 3, 10, 10)); break;
    case Symbol::Eject:
        painter.drawPath([] {
            QPainterPath path;
            path.moveTo(8, 2);
            path.lineTo(14, 9);
            path.lineTo(2, 9);
            path.closeSubpath();
            return path;
        }());
        painter.drawRect(QRectF(2, 11, 12, 2.5));
        break;
    }
    return QIcon(pixmap);
}

}  // namespace

MediaPlayerBar::MediaPlayerBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    btnPlay = makeButton("btnPlay", tr("Play"), "media-playback-start", int(Symbol::Play));
    btnPause = makeButton("btnPause", tr("Pause"), "media-playback-pause", int(Symbol::Pause));
    btnStop = makeButton("btnStop", tr("Stop"), "media-playback-stop", int(Symbol::Stop));
    btnNext = makeButton("btnNext", tr("Next"), "media-skip-forward", int(Symbol::Next));
    btnPrev = makeButton("btnPrev", tr("Previous"), "media-skip-backward", int(Symbol::Previous));
    btnStep = makeButton("btnStep", tr("Step"), "media-seek-forward", int(Symbol::Step));
    btnBack = makeButton("btnBack", tr("Back"), "media-seek-backward", int(Symbol::Back));
    btnRecord = makeButton("btnRecord", tr("Record"), "media-record", int(Symbol::Record));
    btnEject = makeButton("btnEject", tr("Eject"), "media-eject", int(Symbol::Eject));
    for (QToolButton* button : {btnPlay, btnPause, btnStop, btnNext, btnPrev, btnStep, btnBack, btnRecord, btnEject})
        layout->addWidget(button);

    const auto command = [this](QToolButton* button, void (MediaClip::*action)()) {
        connect(button, &QToolButton::clicked, this, [this, action] {
            if (m_clip)
                (m_clip->*action)();
        });
    };
    command(btnPlay, &MediaClip::play);
    command(btnPause, &MediaClip::pause);
    command(btnStop, &MediaClip::stop);
    command(btnNext, &MediaClip::next);
    command(btnPrev, &MediaClip::previous);
    command(btnStep, &MediaClip::step);
    command(btnBack, &MediaClip::back);
    updateButtons();
}

void MediaPlayerBar::setClip(MediaClip* clip)
{
    if (m_clip)
        disconnect(m_clip, nullptr, this, nullptr);
    m_clip = clip;
    if (m_clip)
        connect(m_clip, &MediaClip::stateChanged, this, &MediaPlayerBar::updateButtons);
    updateButtons();
}

QToolButton* MediaPlayerBar::makeButton(const char* name, const QString& toolTip, const char* themeIcon, int fallback)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(toolTip);
    button->setText(toolTip);
    QIcon icon = QIcon::fromTheme(QLatin1String(themeIcon));
    if (icon.isNull())
        icon = drawnIcon(Symbol(fallback), palette().color(QPalette::ButtonText));
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFixedSize(28, 30);
    return button;
}

void MediaPlayerBar::updateButtons()
{
    const bool open = m_clip && m_clip->isOpen();
    for (QToolButton* button : {btnPlay, btnPause, btnStop, btnNext, btnPrev, btnStep, btnBack})
        button->setEnabled(open);
    btnRecord->setEnabled(open && m_clip->canRecord());
    btnEject->setEnabled(open && m_clip->canEject());
}
