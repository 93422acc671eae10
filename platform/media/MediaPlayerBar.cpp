#include "platform/media/MediaPlayerBar.h"

#include "platform/media/MediaClips.h"
#include "platform/media/PlayerButtonPictures.h"

#include <QHBoxLayout>
#include <QToolButton>

using PlayerButtonPictures::Kind;

MediaPlayerBar::MediaPlayerBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    btnPlay = makeButton("btnPlay", tr("Play"), Kind::Play);
    btnPause = makeButton("btnPause", tr("Pause"), Kind::Pause);
    btnStop = makeButton("btnStop", tr("Stop"), Kind::Stop);
    btnNext = makeButton("btnNext", tr("Next"), Kind::Next);
    btnPrev = makeButton("btnPrev", tr("Previous"), Kind::Previous);
    btnStep = makeButton("btnStep", tr("Step"), Kind::Step);
    btnBack = makeButton("btnBack", tr("Back"), Kind::Back);
    btnRecord = makeButton("btnRecord", tr("Record"), Kind::Record);
    btnEject = makeButton("btnEject", tr("Eject"), Kind::Eject);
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

QToolButton* MediaPlayerBar::makeButton(const char* name, const QString& toolTip, PlayerButtonPictures::Kind picture)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(toolTip);
    button->setText(toolTip);
    button->setIcon(PlayerButtonPictures::icon(picture, button->iconSize().width(), palette()));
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
