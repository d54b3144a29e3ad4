/*
 * Creates and drops the media player held in the application's private object and starts sounds on
 * it. Playing new media takes two steps: play() hands the media over, and the player's status
 * signal, connected to a slot of the application, reports when it is loaded, which is what
 * mediaStatusChanged() acts on.
 */
#include <station/shell/application/sound_player.h>

#include <station/shell/application/application_p.h>

#include <configuration/d_be_configuration.h>
#include <utilities/logging/d_utilities_log.h>

#include <QMediaPlayer>

namespace StationApplication {

const QUrl SoundPlayer::c_testSound(QStringLiteral("qrc:/sounds/test.wav"));

void SoundPlayer::setEnabled(bool enabled)
{
    Application *q = d.q;
    if (enabled && !d.soundPlayer) {
        d.soundPlayer = new QMediaPlayer(q);
        QObject::connect(d.soundPlayer.data(), &QMediaPlayer::mediaStatusChanged, q, &Application::sltSoundMediaLoaded);
        if (d.configuration)
            d.soundPlayer->setVolume(d.configuration->getSoundVolume());
        else
            D_LOG(critical) << "ERROR: configuration not available";
    } else if (!enabled && d.soundPlayer) {
        d.soundPlayer->stop();
        // Deletion waits for the event loop, while clearing the pointer makes play() and
        // mediaStatusChanged() see no player at once.
        d.soundPlayer->deleteLater();
        d.soundPlayer.clear();
    }
    // Emitted even when the call changed nothing, for example when sounds were already enabled.
    Q_EMIT q->sigSoundAvailabilityChanged();
}

void SoundPlayer::mediaStatusChanged()
{
    if (!d.soundPlayer)
        return;
    switch (d.soundPlayer->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        d.soundPlayer->play();
        break;
    case QMediaPlayer::InvalidMedia:
        D_LOG(critical) << "ERROR: sound file not available";
        break;
    default:
        break;
    }
}

bool SoundPlayer::play(const QUrl &media)
{
    if (!d.soundPlayer) {
        D_LOG(critical) << "ERROR: media player not available";
        return false;
    }
    if (!d.configuration) {
        D_LOG(critical) << "ERROR: configuration not available";
        return false;
    }
    // Read at each call, so a changed volume counts from the next sound.
    const int volume = d.configuration->getSoundVolume();
    if (volume <= 0)
        return false;
    QMediaPlayer *player = d.soundPlayer;
    player->setVolume(volume);
    if (player->media().request().url() == media && player->mediaStatus() != QMediaPlayer::InvalidMedia) {
        // The same sound again: its media is loaded already and brings no
        // status change that would start it.
        player->stop();
        player->play();
        return true;
    }
    // Only starts the loading, so true here does not yet mean that the sound can be played.
    player->setMedia(media);
    return true;
}

} // namespace StationApplication
