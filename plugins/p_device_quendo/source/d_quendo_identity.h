#pragma once

#include <QString>

namespace QuendoDevice {

class PDeviceQuendo;

/*!
 * What the identification ("getInfo") stored on a Quendo device instance:
 * the controller generation, the firmware version number and the model
 * name. Until then a configured value of the same name stands in.
 */
struct DQuendoIdentity
{
    //! True when both the generation and the firmware version are known.
    bool known = false;
    quint16 generation = 0;
    quint16 firmware = 0;
    QString model;

    static DQuendoIdentity of(const PDeviceQuendo &plugin);

    //! Whether the model name carries the "korb" mark, in any letter case.
    bool isKorb() const;
};

} // namespace QuendoDevice
