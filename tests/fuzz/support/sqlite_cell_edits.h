#pragma once

// What the targets of SQLite files read back share: a file the station
// itself wrote (a template of the target's), changed by the input cell by
// cell, so that the reader meets odd values in a file whose structure it
// knows instead of pages SQLite refuses at once. Header only: the targets
// that use it link Qt Sql, the fuzz support library does not.
//
//     edit := table byte, column byte, row byte, kind byte, value chunk
//
// An edit sets one cell, picked among the template's own tables, columns
// and rows (the first eight of each table), to a value of the kind's type
// (NULL, a whole number, a real, a text or bytes, from the chunk) with a
// bound value; a kind of 5 or more deletes the row. No edit names a table
// or column of its own.

#include "fuzz_stream.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace StationFuzz {

class SqliteCellEdits
{
public:
    //! Reads the tables and columns of \a templatePath; aborts when it cannot be opened.
    explicit SqliteCellEdits(const QString &templatePath, const QString &connectionName = QStringLiteral("fuzz-editor"))
        : m_templatePath(templatePath)
        , m_connectionName(connectionName)
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        database.setDatabaseName(templatePath);
        if (!database.open()) {
            std::fprintf(stderr, "cannot open the template file %s\n", qPrintable(templatePath));
            std::abort();
        }
        for (const QString &name : database.tables()) {
            Table table { name, {} };
            const QSqlRecord record = database.record(name);
            for (int i = 0; i < record.count(); ++i)
                table.columns.append(record.fieldName(i));
            m_tables.append(table);
        }
        database.close();
    }

    int tableCount() const { return m_tables.size(); }

    /*!
     * Writes the file of an input at \a path: with the low bit of \a mode
     * (the input's first byte, already read from \a input) set, the rest of
     * the input as it stands; otherwise a copy of the template, writable,
     * with the edits the rest of the input holds. Aborts when it cannot.
     */
    void writeInputFile(const QString &path, quint8 mode, InputReader &input) const
    {
        if (mode & 0x01) {
            QFile file(path);
            const QByteArray rest = input.take(std::numeric_limits<int>::max());
            if (!file.open(QIODevice::WriteOnly) || file.write(rest) != rest.size())
                std::abort();
            return;
        }
        QFile::remove(path);
        if (!QFile::copy(m_templatePath, path))
            std::abort();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        apply(path, input);
    }

    //! Applies the edits that \a input holds, up to its end, to the copy of the template at \a path.
    void apply(const QString &path, InputReader &input) const
    {
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        database.setDatabaseName(path);
        if (!database.open())
            return;
        // The copy is scratch: its edits are made in one transaction, with no
        // sync to the disk (each edit on its own synced twice).
        QSqlQuery(database).exec(QStringLiteral("PRAGMA synchronous = OFF"));
        database.transaction();
        while (!input.atEnd() && !m_tables.isEmpty()) {
            const Table &table = m_tables.at(input.byte() % m_tables.size());
            const QString column = table.columns.value(input.byte() % qMax(1, table.columns.size()));
            const int row = input.byte() % 8;
            const int kind = input.byte() % 6;
            const QByteArray chunk = input.chunk();
            const QString rowid
                = QStringLiteral("rowid = (SELECT rowid FROM %1 LIMIT 1 OFFSET %2)").arg(quoted(table.name)).arg(row);
            QSqlQuery query(database);
            if (kind == 5 || column.isEmpty()) {
                query.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(table.name), rowid));
                continue;
            }
            query.prepare(
                QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(quoted(table.name), quoted(column), rowid));
            query.addBindValue(valueOf(kind, chunk));
            query.exec();
        }
        database.commit();
        database.close();
    }

private:
    struct Table
    {
        QString name;
        QStringList columns;
    };

    static QString quoted(const QString &name)
    {
        return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }

    static QVariant valueOf(int kind, const QByteArray &chunk)
    {
        switch (kind) {
        case 0:
            return QVariant(QVariant::String);
        case 1:
            return qint64(chunk.size() >= 8 ? qFromBigEndian<qint64>(chunk.constData()) : chunk.toLongLong());
        case 2:
            return chunk.toDouble();
        case 3:
            return QString::fromUtf8(chunk);
        default:
            return chunk;
        }
    }

    QString m_templatePath;
    QString m_connectionName;
    QList<Table> m_tables;
};

} // namespace StationFuzz
