#pragma once

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QUuid>
#include <QVariantList>

/*!
 * A connection of the test's own to a results file, so that rows are read
 * back independently of the handler that wrote them.
 */
class SqliteProbe
{
public:
    explicit SqliteProbe(const QString &path)
        : m_name(QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        connection.setDatabaseName(path);
        connection.open();
    }

    ~SqliteProbe()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    SqliteProbe(const SqliteProbe &) = delete;
    SqliteProbe &operator=(const SqliteProbe &) = delete;

    //! Every row of \a statement, each as the list of its values; empty on failure.
    QList<QVariantList> rows(const QString &statement) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        QList<QVariantList> result;
        if (!query.exec(statement))
            return result;
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i)
                row.append(query.value(i));
            result.append(row);
        }
        return result;
    }

    //! The first value of the first row of \a statement; invalid when none.
    QVariant value(const QString &statement) const
    {
        const QList<QVariantList> result = rows(statement);
        return result.isEmpty() || result.first().isEmpty() ? QVariant() : result.first().first();
    }

    //! Runs a statement that changes the file (fixtures only).
    bool exec(const QString &statement) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        return query.exec(statement);
    }

    /*!
     * SQLite's file change counter of the file at \a path (header offset
     * 24, read without a connection): one more for every committed write
     * transaction; 0 when unreadable.
     */
    static quint32 changeCounter(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(24))
            return 0;
        const QByteArray bytes = file.read(4);
        if (bytes.size() != 4)
            return 0;
        return quint32(quint8(bytes[0])) << 24 | quint32(quint8(bytes[1])) << 16 | quint32(quint8(bytes[2])) << 8
            | quint32(quint8(bytes[3]));
    }

private:
    QString m_name;
};
