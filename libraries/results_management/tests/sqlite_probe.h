#pragma once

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

private:
    QString m_name;
};
