// The results files of finished runs: their associated files and their deletion.
#include "application.h"
#include "application_p.h"

QStringList Application::getAssociatedResultFiles(const QString &dbFileName) const
{
    Q_UNUSED(dbFileName)
    return QStringList();
}

void Application::deleteResultsDatabase(const QString &dbFileName, bool alsoDeleteAssociated)
{
    Q_UNUSED(alsoDeleteAssociated)
    Q_EMIT resultsDatabaseDeleted(false, QStringLiteral("Not available"), dbFileName, QStringList());
}
