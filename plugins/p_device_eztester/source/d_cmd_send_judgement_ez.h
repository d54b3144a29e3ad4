#pragma once

#include <receiver_device/d_cmd_send_judgement.h>

namespace EzTesterDevice {

/*!
 * "sendJudgement" of the EzTester: the receivers' judgement command with no
 * output. Without a torque code it fails as theirs does; otherwise it ends
 * at once and writes nothing, since the tester takes no judgement frame.
 */
class DCmdSendJudgementEz : public ReceiverDevice::DCmdSendJudgement
{
    Q_OBJECT

public:
    DCmdSendJudgementEz(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSendJudgementEz(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace EzTesterDevice
