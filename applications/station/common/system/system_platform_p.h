#pragma once

#include <station/common/system/system.h>

#include <QDeadlineTimer>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class DBeConfiguration;

// The machine side of System: network interfaces and their pending
// settings, the host name, the clock and time synchronisation, the power
// board and the closing actions.
class SystemPlatform : public QObject
{
    Q_OBJECT

public:
    // How long the commands may take: the network service's questions and
    // the small setters, and bringing a changed connection up again. They
    // run within the shutdown's watchdog; an activation that takes longer
    // goes on in the network service once nmcli is stopped.
    static constexpr int c_queryTimeoutMs = 5000;
    static constexpr int c_activationTimeoutMs = 3000;
    static constexpr int c_powerBoardWriteTimeoutMs = 1000;
    // All the commands that apply the pending settings at the end, together:
    // what a hung network service may cost the shutdown, whose watchdog ends
    // the process (and the closing action with it) after 20 s.
    static constexpr int c_applyBudgetMs = 10000;

    explicit SystemPlatform(System *q);
    ~SystemPlatform() override;

    //! The first and last steps of System::initialize().
    void registerNetworkTypes();
    void takeConfiguration();

    /*!
     * Runs \a program with \a arguments, bounded by \a timeoutMs; a run that
     * does not succeed is logged as an error with what it wrote. The
     * standard output of a successful run comes back, else an empty text
     * and \a ok false. While \c budget runs, the waits for the program's
     * start and for its end are each cut to what is left of it, and once it
     * has passed the program is not started at all.
     */
    QByteArray runCommand(const QString &program, const QStringList &arguments, int timeoutMs = c_queryTimeoutMs,
        bool *ok = nullptr) const;

    //! The address, mask and gateway of \a device, read from the network service into \a settings.
    void readDeviceAddresses(const QString &device, System::NetSettings &settings) const;
    //! Whether \a connection takes its address from DHCP, read from the network service.
    bool readDhcpMethod(const QString &connection) const;

    /*!
     * Rewrites the time synchronisation file without its preferred servers,
     * with \a addedLine (when not empty) at the end, logging \a successText
     * with the path once it is in place.
     */
    void rewriteChronyFile(const QString &addedLine, const QString &successText);

    //! The answer of "timedatectl show -p <property> --value", trimmed; read once.
    QString timedateProperty(const QString &property) const;

    System *const q;
    QPointer<DBeConfiguration> configuration;

    // The interfaces by name (the connection's), with their device, and their settings.
    QMap<QString, QString> interfaceDevices;
    QMap<QString, System::NetSettings> interfaceSettings;
    // What the network page saved, applied at the end.
    QMap<QString, QVariantMap> pendingSettings;
    QString pendingHostname;
    // What is left for the commands of applyNetworkSettings(); forever otherwise.
    QDeadlineTimer budget { QDeadlineTimer::Forever };
    int applyBudgetMs = c_applyBudgetMs;

    // What the properties read once.
    mutable QMap<QString, QString> timedateProperties;

    int closingMode = -1;
    QString chronyPath = QStringLiteral("/etc/chrony/chrony.conf");
    QString powerDevice = QStringLiteral("/dev/ttyUSB0");
    bool restartCommandSet = false;
    QString restartProgram;
    QStringList restartArguments;
    bool supervised = false;
};
