/*
 * Passes Output::None to the receivers' judgement command, which leaves it the torque check and no
 * write. clone() uses the same constructor, so a copy writes nothing either.
 */
#include "d_cmd_send_judgement_ez.h"

namespace EzTesterDevice {

DCmdSendJudgementEz::DCmdSendJudgementEz(const QVariantMap &parameters, QObject *parent)
    : DCmdSendJudgement(parameters, parent, Output::None)
{
}

DCmdSendJudgementEz::DCmdSendJudgementEz(QObject *parent)
    : DCmdSendJudgementEz(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSendJudgementEz::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSendJudgementEz>(new DCmdSendJudgementEz(parameters, parent()));
}

} // namespace EzTesterDevice
