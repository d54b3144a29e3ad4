#include <station/common/json_file.h>
#include <utilities/json/json_tools.h>

#include <utilities/io/d_utilities_files.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QUrl>

namespace {

// The document of a map or a list, also when they come as Qt JSON values or
// as a JavaScript value from QML; a null document for anything else.
QJsonDocument documentOf(const QVariant &data)
{
    const int type = data.userType();
    if (type == qMetaTypeId<QJSValue>())
        return documentOf(data.value<QJSValue>().toVariant());
    if (type == QMetaType::QJsonDocument)
        return data.toJsonDocument();
    if (type == QMetaType::QJsonObject)
        return QJsonDocument(data.toJsonObject());
    if (type == QMetaType::QJsonArray)
        return QJsonDocument(data.toJsonArray());
    if (type == QMetaType::QJsonValue) {
        const QJsonValue value = data.toJsonValue();
        if (value.isObject())
            return QJsonDocument(value.toObject());
        if (value.isArray())
            return QJsonDocument(value.toArray());
        return QJsonDocument();
    }
    return QJsonDocument::fromVariant(data);
}

bool isEmptyDocument(const QJsonDocument &document)
{
    return document.isObject() ? document.object().isEmpty() : document.array().isEmpty();
}

} // namespace

JsonFile::JsonFile(QObject *parent)
    : QObject(parent)
{
}

JsonFile::JsonFile(const QString &name, QObject *parent)
    : QObject(parent)
    , m_path(localPath(name))
{
}

QString JsonFile::fileName() const
{
    return QFileInfo(m_path).fileName();
}

bool JsonFile::exists() const
{
    return !m_path.isEmpty() && QFileInfo::exists(m_path);
}

bool JsonFile::writeable() const
{
    return exists() && QFileInfo(m_path).permission(QFileDevice::WriteOwner);
}

bool JsonFile::readable() const
{
    return exists() && QFileInfo(m_path).permission(QFileDevice::ReadOwner);
}

qint64 JsonFile::size() const
{
    return exists() ? QFileInfo(m_path).size() : 0;
}

QString JsonFile::relativeFilePath(const QString &directory) const
{
    return QDir(directory).relativeFilePath(m_path);
}

QString JsonFile::relativeFilePath() const
{
    return QDir::current().relativeFilePath(m_path);
}

bool JsonFile::rename(const QString &newName)
{
    if (m_path.isEmpty() || !QFile::rename(m_path, newName))
        return false;
    m_path = newName;
    emit nameChanged(newName);
    return true;
}

bool JsonFile::copy(const QString &newName)
{
    return !m_path.isEmpty() && QFile::copy(m_path, newName);
}

bool JsonFile::remove()
{
    return !m_path.isEmpty() && QFile::remove(m_path);
}

bool JsonFile::write(const QVariant &data)
{
    if (m_path.isEmpty()) {
        //% "No file name given"
        fail(qtTrId("JsonFile_empty_name"));
        return false;
    }
    const QJsonDocument document = documentOf(data);
    if (document.isNull()) {
        const char *typeName = data.typeName();
        //% "Cannot turn a value of type %1 into a JSON document"
        fail(qtTrId("JsonFile_cannot_convert___1__to_JSON_document")
                 .arg(typeName ? QString::fromLatin1(typeName) : QStringLiteral("invalid")));
        return false;
    }
    if (isEmptyDocument(document)) {
        //% "There is no data to write"
        fail(qtTrId("JsonFile_empty_data"));
        return false;
    }

    // The whole new content or the old one, never half a file.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        //% "Cannot open the file %1 for writing: %2"
        fail(qtTrId("JsonFile_cannot_open_file___1__for_writing___2").arg(m_path, file.errorString()));
        return false;
    }
    const QByteArray bytes = document.toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !commitSaveFile(file)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        //% "Cannot write the file %1: %2"
        fail(qtTrId("JsonFile_cannot_write_file___1___2").arg(m_path, reason));
        return false;
    }
    return true;
}

QVariant JsonFile::read()
{
    if (m_path.isEmpty()) {
        fail(qtTrId("JsonFile_empty_name"));
        return QVariant();
    }
    QFile file(m_path);
    // Read as bytes, so that the offset of a parse error is the offset in the file.
    if (!file.open(QIODevice::ReadOnly)) {
        //% "Cannot open the file %1 for reading: %2"
        fail(qtTrId("JsonFile_cannot_open_file___1__for_reading___2").arg(m_path, file.errorString()));
        return QVariant();
    }
    const QByteArray bytes = file.readAll();
    file.close();

    QJsonParseError parseError;
    const QJsonDocument document = JsonTools::parseDocument(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        //% "The file %1 is not valid JSON (error at offset %2)"
        fail(qtTrId("JsonFile_invalid_JSON_file___1__at_offset__2")
                 .arg(parseError.errorString(), QString::number(parseError.offset)));
        return QVariant();
    }
    return document.isObject() ? QVariant(document.object().toVariantMap())
                               : QVariant(document.array().toVariantList());
}

void JsonFile::setName(const QString &name)
{
    const QString path = localPath(name);
    if (path == m_path)
        return;
    m_path = path;
    emit nameChanged(m_path);
}

QString JsonFile::localPath(const QString &name)
{
    if (name.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(name);
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return name;
}

void JsonFile::fail(const QString &text)
{
    m_error = text;
}
