#pragma once

#include <QUrl>

class ApplicationPrivate;

namespace StationApplication {

/*!
 * The station's sounds: one media player, a child of the Application,
 * made when sounds are switched on and dropped when they are switched off.
 * A sound is played at the configured volume (0 to 100) once its media is
 * loaded; a volume of 0 plays nothing.
 */
class SoundPlayer
{
public:
    //! The sound the configuration page plays to try the volume.
    static const QUrl c_testSound;

    explicit SoundPlayer(ApplicationPrivate &d)
        : d(d)
    {
    }

    //! Makes the player (at the configured volume) or drops it; says so with sigSoundAvailabilityChanged().
    void setEnabled(bool enabled);
    //! Starts a loaded sound; reports media that cannot be played.
    void mediaStatusChanged();
    //! Plays \a media at the configured volume; false when nothing is played.
    bool play(const QUrl &media);

private:
    ApplicationPrivate &d;
};

} // namespace StationApplication
