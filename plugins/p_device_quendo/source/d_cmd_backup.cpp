#include "d_cmd_backup.h"

#include "d_quendo_register.h"
#include "d_utilities_log.h"

DCmdBackup::DCmdBackup(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("backup"), parameters, parent)
{
    setDescription(QStringLiteral("Backup all quendo registers"));
    declareAParameter(QStringLiteral("backupName"), QStringLiteral("strg"), QStringLiteral("Backup name"),
        QString(QLatin1String("")));
    declareAParameter(QStringLiteral("folderPath"), QStringLiteral("strg"), QStringLiteral("Folder path"),
        QString(QLatin1String("")));
    declareAResult(QStringLiteral("filePath"), QStringLiteral("strg"), QStringLiteral("backup status"));
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("backup status"));
    declareAResult(QStringLiteral("errorMessage"), QStringLiteral("strg"), QStringLiteral("errorMessage"));
}

DCmdBackup::DCmdBackup(QObject *parent)
    : DCmdBackup(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdBackup::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdBackup>(new DCmdBackup(parameters, parent()));
}

bool DCmdBackup::executeTheCommand()
{
    if (!commandExecute())
        return false;
    D_LOG(critical) << "ERROR: DCmdBackup: the command is not available yet";
    return refuseQuendoCommand(*this);
}
