// What a station profile makes of its station's answers.

#include <station/profiles/profile_model.h>

#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/json/json_tools.h>
#include <utilities/logging/d_utilities_log.h>

#include <QJsonDocument>
#include <QJsonParseError>

void ProfileModel::rcvCommandResults(const QVariantMap &results)
{
    const QString connectedKey = QStringLiteral("connected");
    if (results.contains(connectedKey)) {
        const bool connected = results.value(connectedKey).toBool();
        m_connected = connected;
        m_connecting = false;
        emit sigProfileUpdated();
        if (!connected && m_firstStatusPending)
            emit sigLoadingFinished(false);
        m_firstStatusPending = false;
    }
    const QString commandNameKey = QStringLiteral("commandName");
    if (results.contains(commandNameKey)) {
        const QString command = results.value(commandNameKey).toString();
        if (command == QLatin1String("getStatus"))
            processGetStatusCommand(results);
        else if (command == QLatin1String("getElements") && results.contains(QStringLiteral("file")))
            processGetElementsCommand(results);
    }
    // An answer that did not settle the state still ends the attempt.
    if (m_connecting && !isLocalProfile()) {
        m_connected = false;
        m_connecting = false;
        emit sigProfileUpdated();
    }
}

void ProfileModel::processGetStatusCommand(const QVariantMap &results)
{
    m_connected = results.value(QStringLiteral("status")).toBool();
    m_connecting = false;
    emit sigProfileUpdated();
    if (m_connected) {
        setName(results.value(QStringLiteral("appName")).toString());
        const QString version = results.value(QStringLiteral("version")).toString();
        setVersionNumber(version);
        checkVersionCompatible(version);
        if (m_modified && !m_editMode)
            saveProfileConfiguration();
    } else if (m_firstStatusPending) {
        // The first failed contact: the editor works on the profile without its station.
        setDefaultElementsFile();
        m_firstStatusPending = false;
    }
    emit sigProfileProcessGetStatusFinished();
}

void ProfileModel::processGetElementsCommand(const QVariantMap &results)
{
    const QByteArray file = results.value(QStringLiteral("file")).toByteArray();
    const QString receivedDate = byteArrayToJsonObject(file).value(QStringLiteral("lastModification")).toString();
    bool keptLocal = true;
    if (isElementDateMoreRecent(receivedDate)) {
        if (saveFileFromByteArray(file, PreConfiguration::elementsConfigFilePath(m_profileFolderPath)))
            keptLocal = false;
        else
            D_LOG(critical) << "[ProfileModel] ERROR: Cannot load remote elements file";
    }

    const QString header = results.value(QStringLiteral("headers")).toMap().value(QStringLiteral("X-Config")).toString();
    if (!header.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = JsonTools::parseDocument(header.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            const QString reason = error.error != QJsonParseError::NoError ? error.errorString()
                                                                           : QStringLiteral("not a JSON object");
            D_LOG(critical) << "[ProfileModel] Failed to parse X-Config header:" << reason;
        } else {
            // The update file is merged into stations' configurations later: only the printers travel.
            QJsonObject update;
            const QJsonObject received = document.object();
            for (auto it = received.constBegin(); it != received.constEnd(); ++it) {
                if (it.key() == QLatin1String("printers") && it.value().isObject())
                    update.insert(it.key(), it.value());
                else
                    D_LOG(warning) << "[ProfileModel] X-Config key dropped:" << it.key();
            }
            saveConfigUpdateFile(update);
        }
    }
    m_elementsLoaded = true;
    emit sigLoadingFinished(keptLocal);
}

void ProfileModel::handleKeepAliveData(const QVariantMap &data)
{
    if (data.isEmpty())
        return;
    QVariant value;
    if (data.contains(QStringLiteral("connected")))
        value = data.value(QStringLiteral("connected"));
    else if (data.contains(QStringLiteral("status")))
        value = data.value(QStringLiteral("status"));
    else
        return;
    m_connected = value.toBool();
    m_connecting = false;
    emit sigProfileUpdated();
}
