#pragma once

#include <utilities/io/d_utilities_files.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1String>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

/*
 * What the workspace test plug-ins and their bench share: the two files in
 * the test program's temporary folder (each test program runs with a
 * TMPDIR of its own) and the names of the steering Commands. Header only:
 * it is compiled into every variant of the plug-in and into the bench.
 */
namespace WorkspaceTestFiles {

//! One JSON object per line, appended by the instances: what happened to them, in order.
inline QString recordsFilePath()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("workspace_test_plugins_records.jsonl"));
}

//! {key: behaviour}, written whole by the bench, read by an instance when it is built.
inline QString behavioursFilePath()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("workspace_test_plugins_behaviours.json"));
}

/*!
 * \a value as JSON, ids as their braced text: a bus map may carry QUuid
 * values, which JSON would otherwise drop.
 */
inline QJsonValue recordable(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QUuid:
        return value.toUuid().toString();
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            object.insert(it.key(), recordable(it.value()));
        return object;
    }
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &item : value.toList())
            array.append(recordable(item));
        return array;
    }
    default:
        return QJsonValue::fromVariant(value);
    }
}

/*!
 * Appends \a record as one line. Instances on several threads append at
 * once: the file is opened for appending and the line goes out in one
 * write, so lines never mix.
 */
inline bool appendRecord(const QJsonObject &record)
{
    QFile file(recordsFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    return file.write(line) == line.size();
}

//! The records in file order; a line not (yet) complete is left out.
inline QList<QVariantMap> readRecords()
{
    QList<QVariantMap> records;
    QFile file(recordsFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            records.append(document.object().toVariantMap());
    }
    return records;
}

inline void clearRecords()
{
    QFile file(recordsFilePath());
    if (file.exists())
        file.resize(0);
}

//! The behaviours the bench set, by key; empty when there are none.
inline QJsonObject readBehaviours()
{
    QFile file(behavioursFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

//! Replaces the behaviours file whole.
inline bool writeBehaviours(const QJsonObject &behaviours)
{
    QSaveFile file(behavioursFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(behaviours).toJson(QJsonDocument::Compact));
    return commitSaveFile(file);
}

//! {"connected": bool}: the instance reports its connection changed.
constexpr QLatin1String c_setConnectedCommand("testSetConnected");
//! {"instruction": name, "data": map}: a further reply on the newest open order of that instruction.
constexpr QLatin1String c_replyCommand("testReply");
//! {"instruction": name}: that open order ends with an error, as a time-out would.
constexpr QLatin1String c_endWithErrorCommand("testEndWithError");

} // namespace WorkspaceTestFiles
