#pragma once

#include "d_parameter_set_lookup.h"

namespace OpDevice {

/*!
 * "getDirection": whether a parameter set of the controller turns the
 * spindle for loosening ("values" true) or for tightening (false: a
 * clockwise set). An answer without a readable direction is a failure,
 * never taken for loosening. A controller that gives no preset data (no
 * upload, or an answer that cannot be read) answers "cmd_success" false,
 * no "values", and the "reason", in the station's language.
 *
 * The generic controller's query addresses no spindle.
 */
class DCmdGetDirection : public DParameterSetLookup
{
    Q_OBJECT

public:
    DCmdGetDirection(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetDirection(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The answer to MID 12.
    bool replyPsetDirection(quint64 instructionId, const QVariantMap &reply);

protected:
    bool psetNotFound(quint64 instructionId) override;
    bool dataUnavailable(quint64 instructionId, const QString &reason) override;
    DReplyCallback psetDataHandler() override;
};

} // namespace OpDevice
