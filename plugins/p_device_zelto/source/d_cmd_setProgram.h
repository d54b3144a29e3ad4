#pragma once

#include "d_zelto_write_command.h"

namespace ZeltoDevice {

/*!
 * "program": writes the tray position to offer, "program" from 0 to 15 (0
 * when not given), into the register of the channel "program" with its
 * "writeRegisterType".
 *
 * A number above 15, or a value that is no number, is refused before
 * anything is written: the controller accepts no other program. "doneOk"
 * tells whether the controller acknowledged the write (a reply without
 * "values" counts as done); an empty or malformed list is logged and false.
 * With no driver to ask, the order ends at once with "doneOk" false.
 */
class DCmdSetProgram : public DZeltoWriteCommand
{
    Q_OBJECT

public:
    DCmdSetProgram(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetProgram(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

    //! The highest program number the controller accepts.
    static constexpr uint c_highestProgram = 15;

};

} // namespace ZeltoDevice
