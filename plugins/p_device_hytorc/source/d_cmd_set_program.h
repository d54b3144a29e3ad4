#pragma once

#include "d_hcp_command.h"

namespace HytorcDevice {

/*!
 * "setProgram": makes the program "progId" of the stored listing the
 * tool's active job profile. It answers "presetData"
 * (HytorcProgram::selectionPreset()) at once, then sends the whole
 * profile back to the tool ("SET JOBS PROFILE" and its field line,
 * listening under the validator "prog"); once the tool has accepted it,
 * "currentProgId" becomes that number and "cmd_success" true.
 *
 * A number outside the listing answers "cmd_success" false, with nothing
 * sent. A refused profile or a failed link logs
 * "[HYTORC-SET_PROG] Failed after retries:" and the error, and answers
 * "cmd_success" false; "currentProgId" stays as it was.
 */
class DCmdSetProgram : public DHcpCommand
{
    Q_OBJECT

public:
    DCmdSetProgram(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetProgram(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

public slots:
    void onDataReady(QStringList payloadLines) override;
    void onError(QString errorMsg) override;

private:
    PDeviceHytorc *m_device = nullptr;
    int m_progId = 0;
};

} // namespace HytorcDevice
