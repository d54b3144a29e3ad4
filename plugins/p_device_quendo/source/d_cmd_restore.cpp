#include "d_cmd_restore.h"

#include "d_quendo_register.h"
#include "d_utilities_log.h"

DCmdRestore::DCmdRestore(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("restoreBackup"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Restore quendo registers"));
    declareAParameter(QStringLiteral("filePath"), QStringLiteral("strg"), QStringLiteral("Backup file path"),
        QString(QLatin1String("")));
    declareAParameter(QStringLiteral("startPreset"), QStringLiteral("int"), QStringLiteral("Start preset"), 0);
    declareAParameter(QStringLiteral("endPreset"), QStringLiteral("int"), QStringLiteral("End preset"), 0);
    declareAParameter(QStringLiteral("loadControllerParams"), QStringLiteral("bool"),
        QStringLiteral("Load controller parameters"), false);
    declareAResult(QStringLiteral("statusData"), QStringLiteral("vart"), QStringLiteral("Restoring progress/status"));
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
    D_LOG(critical) << "ERROR: DCmdRestore: the command is not available yet";
    return refuseQuendoCommand(*this);
}
