#pragma once

#include <station/configuration/tests/services/service_test_fixture.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

/*!
 * The service fixture with the MQTT client's file at hand:
 * "config_mqtt_client.json" of the station's configuration directory.
 */
class MqttClientTestFixture : public ServiceTestFixture
{
protected:
    static QString configFileName() { return QStringLiteral("config_mqtt_client.json"); }
    QString configPath() const { return configFilePath(configFileName()); }
    void writeConfig(const QByteArray &bytes) const { writeConfigFile(configFileName(), bytes); }
    QByteArray readBytes() const { return readConfigFile(configFileName()); }
    QJsonObject readConfig() const { return QJsonDocument::fromJson(readBytes()).object(); }
};
