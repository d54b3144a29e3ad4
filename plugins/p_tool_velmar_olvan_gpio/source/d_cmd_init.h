#pragma once

#include "d_output_writes.h"

namespace OlvanGpioTool {

/*!
 * "init": clears (writes 0 to) every channel of the element whose type is
 * "digitalOutput", not only the four selection outputs, in the order of
 * the "channels" section. The section is read in both the forms it
 * reaches a command in: a list of channel maps, or the map keyed by
 * channel id that the element file's channels become; the type is given
 * directly or as the "type" item of the entry's "value" list.
 */
class DCmdInit : public DOutputWriteCommand
{
    Q_OBJECT

public:
    DCmdInit(const QVariantMap &parameters, QObject *parent);
    explicit DCmdInit(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace OlvanGpioTool
