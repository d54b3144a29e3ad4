#include "d_cmd_save_points.h"

#include "d_controller_channels.h"

namespace PositioningTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
// The controller's command code: RAM points to flash memory.
constexpr int c_savePoints = 8;

} // namespace

DCmdSavePoints::DCmdSavePoints(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("savePoints"), parameters, parent)
{
    setDescription(QStringLiteral("save points stored in ram on SPIFFS memory of the tessaro"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"));
}

DCmdSavePoints::DCmdSavePoints(QObject *parent)
    : DCmdSavePoints(QVariantMap(), parent)
{
}

DCmdSavePoints::~DCmdSavePoints() = default;

QSharedPointer<ICommand> DCmdSavePoints::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSavePoints>(new DCmdSavePoints(parameters, parent()));
}

bool DCmdSavePoints::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Without a controller nothing would ever answer: the caller is told at once.
    return ControllerChannels::write(*this, QStringLiteral("cmdRegister"), c_savePoints,
               DReplyCallback(this, &DCmdSavePoints::rplWrite))
        != 0;
}

bool DCmdSavePoints::rplWrite(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.value(c_doneOk).toBool())
        return false; // the default handling reports a refusal's "doneOk" false
    return commandUpdateResult(c_doneOk, true);
}

} // namespace PositioningTool
