#pragma once

#include "d_zelto_write_command.h"

namespace ZeltoDevice {

/*!
 * "mode": switches the controller to "master" or "slave" ("slave" when not
 * given; the comparison is exact) by writing the mode's word into the
 * register of the channel "mode" with its "writeRegisterType".
 *
 * The words are the element's parameters "modeMasterValue" and
 * "modeSlaveValue", 1 and 0 when absent; a configured word that is no
 * 16-bit number is refused. Any other mode text is refused before anything
 * is sent. "doneOk" tells whether the controller acknowledged the write, as
 * for "program".
 */
class DCmdSetMode : public DZeltoWriteCommand
{
    Q_OBJECT

public:
    DCmdSetMode(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetMode(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    //! The configured word \a name, \a defaultWord when absent; false when it is no 16-bit number.
    bool modeWord(const QString &name, uint defaultWord, uint *word);
};

} // namespace ZeltoDevice
