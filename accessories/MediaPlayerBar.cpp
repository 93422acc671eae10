#include "accessories/MediaPlayerBar.h"

#include "platform/MediaClips.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

MediaPlayerBar::MediaPlayerBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    btnPlay = makeButton("btnPlay", tr("Play"), "media-playback-start", QStringLiteral("\u25B6"));
    btnPause = makeButton("btnPause", tr("Pause"), "media-playback-pause", QStringLiteral("\u2016"));
    btnStop = makeButton("btnStop", tr("Stop"), "media-playback-stop", QStringLiteral("\u25A0"));
    btnNext = makeButton("btnNext", tr("Next"), "media-skip-forward", QStringLiteral("\u23ED"));
    btnPrev = makeButton("btnPrev", tr("Previous"), "media-skip-backward", QStringLiteral("\u23EE"));
    btnStep = makeButton("btnStep", tr("Step"), "media-seek-forward", QStringLiteral("\u25B7"));
    btnBack = makeButton("btnBack", tr("Back"), "media-seek-backward", QStringLiteral("\u25C1"));
    btnRecord = makeButton("btnRecord", tr("Record"), "media-record", QStringLiteral("\u25CF"));
    btnEject = makeButton("btnEject", tr("Eject"), "media-eject", QStringLiteral("\u23CF"));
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

QToolButton* MediaPlayerBar::makeButton(const char* name, const QString& toolTip, const char* themeIcon, const QString& fallback)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(toolTip);
    const QIcon icon = QIcon::fromTheme(QLatin1String(themeIcon));
    if (icon.isNull())
        button->setText(fallback);
    else
        button->setIcon(icon);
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
