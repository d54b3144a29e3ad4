#pragma once

#include <station/configuration/services/be_service_base.h>

/*!
 * The back-end of the syslog client page: the settings of the service that
 * sends the station's security events to a remote syslog server.
 *
 * Besides the settings every service shares, it keeps the transport,
 * "protocol" in "config_syslog_client.json": 1 for TCP (with TLS as the TLS
 * mode says), 0 for UDP. The syslog sender and the connection manager read
 * the same integer and take every other value that is not negative as UDP,
 * so any integer is stored as it is. The key is read and written only for an
 * enabled service, as the other service keys are.
 *
 * The connection test uses the same transport as the live service.
 *
 * The certificates lie in the folder "syslog" of the certificates directory,
 * which the syslog sender reads too.
 *
 * Lives on the GUI thread.
 */
class BeSyslogClient : public BeServiceBase
{
    Q_OBJECT
    Q_PROPERTY(int protocol READ protocol WRITE setProtocol NOTIFY protocolChanged)

public:
    enum Protocol {
        UDP = 0,
        TCP = 1,
    };
    Q_ENUM(Protocol)

    //! Loads "config_syslog_client.json" of the station's configuration directory.
    explicit BeSyslogClient(QObject *parent = nullptr);

    //! Registers the type in QML module "App" 1.0 as creatable, on the first call only.
    static void registerClass();

    //! A Protocol value, or whatever integer the file or a caller gave.
    int protocol() const { return m_protocol; }
    //! Stores any integer; a new value marks the configuration changed.
    void setProtocol(int protocol);

signals:
    void protocolChanged();

protected:
    void loadSpecificConfiguration(const QJsonObject &json) override;
    void saveSpecificConfiguration(QJsonObject &json) const override;
    QVariantMap buildConnectionTestConfig() const override;

private:
    int m_protocol = UDP;
};
