#pragma once

#include <results_management/database.h>
#include <results_management/pdf_generator.h>

#include <QString>

/*!
 * The core a results database handler builds on: the owned Database, the
 * handler's last error, the PDF generator of the file's report and the open
 * mode its tables are created with.
 *
 * The Database is handed to deferred deletion on destruction, so that its
 * connection closes and is unregistered on the Database's own thread.
 */
class RESULTSLIB_EXPORT DatabaseHandlerInterface
{
public:
    DatabaseHandlerInterface(const QString &path, Database::OpenMode openMode);
    virtual ~DatabaseHandlerInterface();

    DatabaseHandlerInterface(const DatabaseHandlerInterface &) = delete;
    DatabaseHandlerInterface &operator=(const DatabaseHandlerInterface &) = delete;

    //! Creates the tables of a new run; the result is success.
    virtual bool initDatabase() = 0;

    Database *database() const { return m_database; }
    DatabaseError lastError() const { return m_lastError; }
    PDFGenerator &pdfGenerator() { return m_pdfGenerator; }
    Database::OpenMode openMode() const { return m_openMode; }

    /*!
     * Clears the last error and, when \a status is false, sets it to
     * \a message; returns \a status.
     */
    bool setLastError(bool status, const QString &message);
    //! The same for any text variable.
    static bool setLastError(QString &variable, bool status, const QString &message);

private:
    Database *m_database;
    DatabaseError m_lastError;
    PDFGenerator m_pdfGenerator;
    Database::OpenMode m_openMode;
};
