#pragma once

#include <QObject>
#include <QPointer>

class AccessControlManager;
class DBeConfiguration;

/*!
 * What the start-up builds between the first-start files and main.qml,
 * until the application object takes over this place in the start order
 * (it will build the whole station: plug-ins, workspace, sequencer,
 * services).
 *
 * For now it brings up what the traces and the security log need:
 * - the access control and the system configuration, read from the
 *   configuration directory that the pre-configuration names;
 * - in station mode (not editor-only), the security log, with the
 *   configuration's "logger" section (or the pre-configuration's when the
 *   configuration has none), the workplace name as the host, and the
 *   logged user's name and group, refreshed whenever the logged user
 *   changes.
 *
 * It lives on the main thread as a child of the Qt application; the
 * configuration goes with it.
 */
class StationBootstrap : public QObject
{
    Q_OBJECT

public:
    explicit StationBootstrap(QObject *parent = nullptr);
    ~StationBootstrap() override;

    //! The system configuration, or null when it could not be made.
    DBeConfiguration *configuration() const;
    //! Whether the security log was started (station mode with a configuration).
    bool securityLoggerStarted() const { return m_securityLoggerStarted; }

private:
    void startSecurityLogger();

    QPointer<AccessControlManager> m_accessControl;
    QPointer<DBeConfiguration> m_configuration;
    bool m_securityLoggerStarted = false;
};
