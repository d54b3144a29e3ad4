#pragma once

#include "d_parameter_set_lookup.h"

namespace OpDevice {

/*!
 * "getPresetData": reads one parameter set of the controller and answers
 * it as "presetData": its name, rotation direction, batch size and torque
 * and angle targets and limits, in the controller's own units, with
 * "cmd_success" true. A set the controller does not hold gives an empty
 * map. A controller that gives no preset data (no upload, or an answer
 * that cannot be read) answers "cmd_success" false with an empty
 * "presetData" and the "reason", in the station's language.
 */
class DCmdGetPresetData : public DParameterSetLookup
{
    Q_OBJECT

public:
    DCmdGetPresetData(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetPresetData(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The answer to MID 12.
    bool replyPsetData(quint64 instructionId, const QVariantMap &reply);

protected:
    bool psetNotFound(quint64 instructionId) override;
    bool dataUnavailable(quint64 instructionId, const QString &reason) override;
    DReplyCallback psetDataHandler() override;
};

} // namespace OpDevice
