/*
 * Adds the transport setting to the configuration that the service base class handles. The
 * overrides put the same key into the saved JSON and the connection test's map, and read it back
 * on loading.
 */
#include <station/configuration/services/be_syslog_client.h>

#include <comm/d_certificate_manager.h>
#include <utilities/models/q_object_list_model.h>

#include <QJsonObject>
#include <QQmlEngine>
#include <QVariantMap>

namespace {

const QString c_protocolKey = QStringLiteral("protocol");

} // namespace

BeSyslogClient::BeSyslogClient(QObject *parent)
    : BeServiceBase(QStringLiteral("config_syslog_client.json"), QStringLiteral("syslog"), parent)
{
    // Called here and not left to the base constructor, where a virtual call would not yet reach
    // this class's overrides. The flag is lowered afterwards, so that loading does not count as a
    // change.
    loadConfiguration();
    m_suppressConfigurationChanged = false;
}

void BeSyslogClient::registerClass()
{
    static const bool registered = [] {
        BeServiceBase::registerClass();
        qmlRegisterType<BeSyslogClient>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeSyslogClient");
        return true;
    }();
    Q_UNUSED(registered)
}

void BeSyslogClient::setProtocol(int protocol)
{
    if (protocol == m_protocol)
        return;
    m_protocol = protocol;
    emit protocolChanged();
    if (!m_suppressConfigurationChanged)
        emit configurationChanged();
}

void BeSyslogClient::loadSpecificConfiguration(const QJsonObject &json)
{
    // A missing key keeps the present value; a key that holds no integer, such as the text "1",
    // gives UDP.
    if (json.contains(c_protocolKey))
        m_protocol = json.value(c_protocolKey).toInt(UDP);
    // The page refreshes its choice after every load, whether the key was there or not.
    emit protocolChanged();
}

void BeSyslogClient::saveSpecificConfiguration(QJsonObject &json) const
{
    json.insert(c_protocolKey, m_protocol);
}

QVariantMap BeSyslogClient::buildConnectionTestConfig() const
{
    QVariantMap config = BeServiceBase::buildConnectionTestConfig();
    config.insert(c_protocolKey, m_protocol);
    return config;
}
