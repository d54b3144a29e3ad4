#pragma once

#include <QString>

class DAbstractCommand;

namespace GpioDriver {

/*!
 * One pin as a command names it: the channel's identifier in the
 * element's configuration, its checked pin number ("register") and whether
 * its level reads reversed ("inverted").
 */
struct DGpioChannel
{
    QString name;
    //! Empty for an unnamed or unknown channel, one without "register", or one whose register is no pin number.
    QString pin;
    bool inverted = false;

    bool hasPin() const { return !pin.isEmpty(); }

    //! The channel \a name of the element that runs \a command; an empty name is looked up in nothing.
    static DGpioChannel lookUp(DAbstractCommand &command, const QString &name);
};

} // namespace GpioDriver
