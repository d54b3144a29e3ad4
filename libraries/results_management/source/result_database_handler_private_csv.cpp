#include "result_database_handler_private.h"

bool ResultDatabaseHandlerPrivate::exportCsv(const QString &)
{
    return false;
}
