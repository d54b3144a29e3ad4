/*
 * Owns the Database made for one path and keeps the handler's last error: the member
 * setLastError() fills its text through the static one, so success leaves it empty and failure
 * leaves the message.
 */
#include "database_handler_interface.h"

DatabaseHandlerInterface::DatabaseHandlerInterface(const QString &path, Database::OpenMode openMode)
    : m_database(new Database(path))
    , m_openMode(openMode)
{
}

DatabaseHandlerInterface::~DatabaseHandlerInterface()
{
    m_database->deleteLater();
}

bool DatabaseHandlerInterface::setLastError(bool status, const QString &message)
{
    QString text;
    setLastError(text, status, message);
    m_lastError = DatabaseError(text);
    return status;
}

bool DatabaseHandlerInterface::setLastError(QString &variable, bool status, const QString &message)
{
    variable.clear();
    if (!status)
        variable = message;
    return status;
}
