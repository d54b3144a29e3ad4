/*
 * Provides the maintenance panel's side of the Hytorc device: a channel factory and a back end
 * that fetches the tool information as text. refreshToolInfo() sends the request, and one of two
 * callbacks finishes it, either storing the text and emitting toolInfoChanged or emitting
 * toolInfoFailed. A failure leaves the previous text in place.
 */
#include "be_maintenance_plugin.h"

#include <utilities/logging/d_utilities_log.h>

#include <QStringList>

namespace HytorcDevice {

DHytorcChannel::DHytorcChannel(QObject *parent)
    : DDevicePanelChannel(QStringLiteral("DHytorcChannel"), parent)
{
}

QSharedPointer<DHytorcChannel> DHytorcChannel::create(const QVariantMap &definition)
{
    return createChannel<DHytorcChannel>(definition);
}

namespace {

// A free function, because the base class needs the dialect before this object's own part is
// constructed.
BeMaintenanceDeviceHytorc::Dialect hytorcDialect()
{
    BeMaintenanceDeviceHytorc::Dialect dialect;
    dialect.programKey = QStringLiteral("progId");
    return dialect;
}

} // namespace

BeMaintenanceDeviceHytorc::BeMaintenanceDeviceHytorc(QObject *parent)
    : BeMaintenanceDevicePanel(QStringLiteral("PlgLibDeviceHytorc"), QStringLiteral("BeMaintenanceDeviceHytorc::"),
        hytorcDialect(), parent)
{
}

// A return of 0 means nothing was sent, so the failure is signalled here instead of from a
// callback.
void BeMaintenanceDeviceHytorc::refreshToolInfo()
{
    if (sendAnInstruction(QStringLiteral("getToolInfo"), QVariantMap(),
            DReplyCallback(this, &BeMaintenanceDeviceHytorc::cbToolInfoReply), -1,
            DErrorCallback(this, &BeMaintenanceDeviceHytorc::cbToolInfoError))
        == 0) {
        D_LOG(warning) << "BeMaintenanceDeviceHytorc::refreshToolInfo: getToolInfo could not be sent";
        emit toolInfoFailed();
    }
}

bool BeMaintenanceDeviceHytorc::cbToolInfoReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.value(QStringLiteral("cmd_success")).toBool()) {
        emit toolInfoFailed();
        return true;
    }
    // Without "deviceInformation" the map is empty: the text becomes empty and the change is still
    // signalled.
    const QVariantMap information = reply.value(QStringLiteral("deviceInformation")).toMap();
    QStringList lines;
    // The map iterates in key order, so the lines are sorted by key: b=2 and a=1 give "a: 1", then
    // "b: 2".
    for (auto entry = information.cbegin(); entry != information.cend(); ++entry)
        lines << entry.key() + QStringLiteral(": ") + entry.value().toString();
    m_toolInfo = lines.join(QLatin1Char('\n'));
    emit toolInfoChanged();
    return true;
}

bool BeMaintenanceDeviceHytorc::cbToolInfoError(quint64 instructionId, IMessenger::EnErrorCode errorCode,
                                                const QVariantMap &errorData)
{
    Q_UNUSED(errorData)
    D_LOG(warning) << "BeMaintenanceDeviceHytorc: getToolInfo failed with error" << errorCode
                   << "for instructionId =" << instructionId;
    emit toolInfoFailed();
    return true;
}

} // namespace HytorcDevice
