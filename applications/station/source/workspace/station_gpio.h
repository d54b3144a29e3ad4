#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class WorkspacePrivate;

namespace StationWorkspace {

//! The station's own digital I/O: wired outputs, launch inputs and the I/O sequence launch.
class StationGpio
{
public:
    explicit StationGpio(WorkspacePrivate &d) : d(d) {}

    QStringList getInternalGpio(const QString &kind) const;
    QVariantList getInternalGpioLaunchInputs() const;
    void setGpioListener(bool enable);
    bool replyIoSequenceLaunch(qulonglong instructionId, const QVariantMap &reply);

private:
    WorkspacePrivate &d;
};

} // namespace StationWorkspace
