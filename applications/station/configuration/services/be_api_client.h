#pragma once

#include <station/configuration/services/be_api_base.h>

#include <QString>

/*!
 * The back-end of the API client's configuration page (service
 * "api_client", file "config_api_client.json"): the channel through which
 * the editor calls the HTTP API of the plant's stations.
 *
 * The settings come from the default file of the configuration directory,
 * shared by every station profile, or from an override file of the same
 * name in the folder of one profile. setProfileFolder() binds the back-end
 * to a profile and uses its override when there is one;
 * enableProfileOverride() makes the settings in memory that profile's own,
 * resetProfileOverride() removes them again. A switch of file never counts
 * as a change of the configuration.
 *
 * The connection test asks the target station for "getStatus". With TLS
 * the station's certificate must verify against the trusted certificates
 * of the configuration and name the address it is reached by: trust errors
 * are never waived, so a passing test shows that the station will be
 * accepted, and the client certificate of mutual TLS goes to no other peer.
 *
 * The trusted certificates of the page are the CAs of the other stations
 * this one talks to: kept in the API client's certificates folder, they
 * are trusted on the station's own material too, as servers this station
 * calls and as clients that call it (DCertificateManager::peerAuthorities()),
 * from the moment one is added or removed.
 *
 * Lives on the GUI thread.
 */
class BeApiClient : public BeApiBase
{
    Q_OBJECT
    //! Whether the settings in use are the bound profile's own file.
    Q_PROPERTY(bool profileOverride READ isProfileOverride NOTIFY profileOverrideChanged)
    //! Whether a profile is bound, so that it may have settings of its own.
    Q_PROPERTY(bool allowProfileOverride READ allowProfileOverride NOTIFY allowProfileOverrideChanged)

public:
    //! The time a connection test may take, in ms.
    static constexpr int testTimeout() { return 5000; }

    //! Loaded from the default file.
    explicit BeApiClient(QObject *parent = nullptr);

    //! Registers the type in QML module "App" 1.0 as creatable, on the first call only.
    static void registerClass();

    bool isProfileOverride() const { return m_profileOverride; }
    bool allowProfileOverride() const { return !m_profileFolder.isEmpty(); }
    QString profileFolder() const { return m_profileFolder; }

    //! Binds the back-end to the profile folder \a profileFolderPath; empty unbinds it.
    Q_INVOKABLE void setProfileFolder(const QString &profileFolderPath);
    //! The station that the next test calls; empty returns to the configured server address.
    Q_INVOKABLE void setTestTargetAddress(const QString &address) { m_testTargetAddress = address; }
    //! Writes the settings in memory as the bound profile's own file and uses it.
    Q_INVOKABLE void enableProfileOverride();
    //! Removes the bound profile's own file and returns to the default settings.
    Q_INVOKABLE void resetProfileOverride();

    //! "config_api_client.json" of the configuration directory; empty without a station configuration.
    QString defaultConfigFilePath() const;
    //! "config_api_client.json" of the bound profile's folder; empty when none is bound.
    QString profileConfigFilePath() const;

signals:
    void profileOverrideChanged();
    void allowProfileOverrideChanged();

protected:
    void loadSpecificConfiguration(const QJsonObject &) override {}
    void saveSpecificConfiguration(QJsonObject &) const override {}
    void performConnectionTest() override;
    QVariantMap buildConnectionTestConfig() const override;
    //! The folder's CAs are the other stations' the station trusts: the certificate manager reads them again.
    void trustedCertificatesChanged() override;

private:
    //! Uses the profile's file when it exists, else the default one, and reloads.
    void applyConfigSource();

    QString m_profileFolder;
    bool m_profileOverride = false;
    QString m_testTargetAddress;
};
