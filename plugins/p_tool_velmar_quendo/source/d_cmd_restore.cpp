/*
 * Starts a restore on the device with one instruction and passes on the progress that comes back.
 * executeTheCommand gathers the four parameters and sends them, and receiveRestoreStatus handles
 * the status replies, of which there can be several for that one instruction. m_toolInfoSent links
 * these replies: it marks whether the tool's identity has already gone out with one of them.
 */
#include "d_cmd_restore.h"

#include "d_quendo_tool_device.h"
#include <utilities/logging/d_utilities_log.h>

namespace VelmarQuendoTool {

namespace {

const QString c_statusData = QStringLiteral("statusData");
const QString c_filePath = QStringLiteral("filePath");
const QString c_startPreset = QStringLiteral("startPreset");
const QString c_endPreset = QStringLiteral("endPreset");
const QString c_loadControllerParams = QStringLiteral("loadControllerParams");

} // namespace

DCmdRestore::DCmdRestore(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("restore"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Restore saved backup"));
    declareAParameter(c_filePath, QStringLiteral("strg"), QStringLiteral("Backup file path"), QString(QLatin1String("")));
    declareAParameter(c_startPreset, QStringLiteral("int"), QStringLiteral("Start preset"), 0);
    declareAParameter(c_endPreset, QStringLiteral("int"), QStringLiteral("End preset"), 0);
    declareAParameter(c_loadControllerParams, QStringLiteral("bool"), QStringLiteral("Load controller parameters"), false);
    declareAResult(c_statusData, QStringLiteral("vart"), QStringLiteral("Restoring progress/status"));
}

DCmdRestore::DCmdRestore(QObject *parent)
    : DCmdRestore(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdRestore::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdRestore>(new DCmdRestore(parameters, parent()));
}

bool DCmdRestore::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // The values go out as the caller gave them, apart from the flag, which is turned into a real
    // bool. The range is not compared here, so a start above the end is sent as it is.
    const QVariantMap parameters { { c_filePath, getParameterValue(c_filePath) },
        { c_startPreset, getParameterValue(c_startPreset) }, { c_endPreset, getParameterValue(c_endPreset) },
        { c_loadControllerParams, getParameterValue(c_loadControllerParams, false).toBool() } };
    const quint64 id = QuendoTool::sendToDevice(
        *this, QStringLiteral("restoreBackup"), parameters, DReplyCallback(this, &DCmdRestore::receiveRestoreStatus));
    return id != 0;
}

bool DCmdRestore::receiveRestoreStatus(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(c_statusData)) {
        // Refused before m_toolInfoSent is touched, so a malformed first reply does not use up the
        // identity: the next valid report still carries it.
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    // A status that is not a map becomes an empty map here and is still relayed; as the first
    // report it would hold just "toolInfo".
    QVariantMap status = reply.value(c_statusData).toMap();
    if (!m_toolInfoSent) {
        // Inserting replaces a "toolInfo" that the device may have sent in this report. Later
        // reports are relayed without any change.
        status.insert(QStringLiteral("toolInfo"), QuendoTool::toolIdentity(*this));
        // Not reset anywhere in this class, so the identity is added once per command object; a
        // clone begins again with false.
        m_toolInfoSent = true;
    }
    return commandUpdateResult(c_statusData, status);
}

} // namespace VelmarQuendoTool
