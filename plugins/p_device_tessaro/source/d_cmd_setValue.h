#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace TessaroDevice {

/*!
 * "setTessaroValue": writes "value", as the caller gave it (the panel sends
 * a boolean), at the register of the channel named by "channel" with its
 * "writeRegisterType". "doneOk" tells whether the controller acknowledged
 * the write (the first element of the driver's "values").
 *
 * It leaves the blink period of a digital output as it is. A channel that
 * the channel table lacks, or a missing "value", is refused before anything
 * is sent; a reply without a usable "values" list is logged and answers
 * "doneOk" false.
 */
class DCmdTessaroSetValue : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdTessaroSetValue(const QVariantMap &parameters, QObject *parent);
    explicit DCmdTessaroSetValue(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    bool rplWrite(quint64 instructionId, const QVariantMap &reply);
};

} // namespace TessaroDevice
