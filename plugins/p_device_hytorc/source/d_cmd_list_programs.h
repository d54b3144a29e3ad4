#pragma once

#include "d_hcp_command.h"

#include <QVariantList>

namespace HytorcDevice {

/*!
 * "listProgram": asks the tool for its job profiles ("GET JOBS PROFILE",
 * listening on the driver without a validator), turns each reply line of
 * four fields or more into a program entry (HytorcProgram), numbered from
 * 1, and answers {"programList", "cmd_success" true}. The listing is kept
 * on the device instance: "programList", "programListCount" and, for a
 * list that is not empty, "currentProgId" 1.
 *
 * A link error answers "cmd_success" false alone and leaves the stored
 * listing as it was.
 */
class DCmdListPrograms : public DHcpCommand
{
    Q_OBJECT

public:
    DCmdListPrograms(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListPrograms(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

public slots:
    void onDataReady(QStringList payloadLines) override;
    void onError(QString errorMsg) override;

private:
    PDeviceHytorc *m_device = nullptr;
    QVariantList m_programList;
};

} // namespace HytorcDevice
