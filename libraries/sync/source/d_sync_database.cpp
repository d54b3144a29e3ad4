#include "d_sync_database.h"

const QHash<int, QString> DSyncDatabase::c_directoryColumnNames = {
    {ceDirAliasName, QStringLiteral("alias_name")},
    {ceDirLocalPath, QStringLiteral("local_path")},
    {ceDirDistantPath, QStringLiteral("distant_path")},
    {ceDirTrashPath, QStringLiteral("trash_path")},
};

DSyncDatabase::DSyncDatabase(const QString &databaseFilePath)
    : DSqliteDatabase(databaseFilePath, QStringLiteral("DSyncDB_Connection"))
{
    connect(this, &DSqliteDatabase::databaseErrorOccurred, this, &DSyncDatabase::sltDatabaseErrorOccurred);
}

DSyncDatabase::~DSyncDatabase() = default;

bool DSyncDatabase::initialize() { return false; }
bool DSyncDatabase::reset() { return false; }
QString DSyncDatabase::statusToString(int) { return {}; }
QString DSyncDatabase::errorCodeToMessage(int) { return {}; }

void DSyncDatabase::sltDatabaseErrorOccurred(const QString &connectionName, const QString &message)
{
    emit errorOccurred(QStringLiteral("ERROR: Database ") + connectionName + QStringLiteral(": ") + message);
}
