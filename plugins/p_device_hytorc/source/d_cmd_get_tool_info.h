#pragma once

#include "d_hcp_command.h"

namespace HytorcDevice {

/*!
 * "getToolInfo": asks the tool for its identification ("GET ADMIN
 * TOOL_INFO", driver listening without a validator) and answers
 * "deviceInformation", the reply's value lines by position under the
 * tool-information keys ("model", "serial", "uic_fw", … at most nine;
 * keys without a line are left out), with "cmd_success" true. A link
 * error (the tool's error line, no answer, a flooded buffer) answers
 * "cmd_success" false alone.
 */
class DCmdGetToolInfo : public DHcpCommand
{
    Q_OBJECT

public:
    DCmdGetToolInfo(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetToolInfo(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

public slots:
    void onDataReady(QStringList payloadLines) override;
    void onError(QString errorMsg) override;
};

} // namespace HytorcDevice
