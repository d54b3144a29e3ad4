#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class OLM_Printer;
class QPrinter;
class SystemPrinters;
class SystemPlatform;

/*!
 * The station's window on the operating system, context property "system".
 *
 * It keeps the station's printers (the ones a detection found on the
 * network and the ones the user installed, stored in the "printers"
 * section of the system configuration), prints files and test pages,
 * collects the network settings and the host name that the network page
 * saves and applies them when the program ends, sets the clock, the time
 * synchronisation and the time zone, talks to the power board on its
 * serial line, and ends the program in one of four closing modes.
 *
 * Every change to the machine goes through an external command (CUPS's
 * "lpinfo", "lpstat" and "lp", NetworkManager's "nmcli", "hostnamectl",
 * "timedatectl", "systemctl") run with an argument list, never a shell;
 * text a user typed is validated before it reaches a command or a system
 * file.
 *
 * A printer detection ("lpinfo -v") keeps the IPv4 host of each network
 * device and skips USB ones; it starts with the object, and the default
 * printer is asked once at start ("lpstat -d"). A detection command that
 * cannot start clears the running flag. Files go to a spooled printer with
 * "lp -d <name> <file>", to a raw socket printer through a PrintJob.
 *
 * The work is split by concern behind this face: the printers in
 * SystemPrinters, the network, host name, clock, power board and closing
 * actions in SystemPlatform.
 *
 * Main thread only.
 */
class System : public QObject
{
    Q_OBJECT

    // Printers ------------------------------------------------------------
    Q_PROPERTY(OLM_Printer *netPrinters READ netPrinters NOTIFY sigPrintersChanged)
    Q_PROPERTY(OLM_Printer *printers READ printers NOTIFY sigPrintersChanged)
    Q_PROPERTY(bool isPrinterDetectionRunning READ isPrinterDetectionRunning NOTIFY sigPrintersChanged)
    Q_PROPERTY(QString defaultPrinter READ getDefaultPrinter NOTIFY sigPrintersChanged)
    /*!
     * What the print system last said to a printer operation of the page
     * (update, install, test page), in the operator's words; empty when
     * nothing is to be said. printSystemError tells whether it is a failure.
     */
    Q_PROPERTY(QString printSystemMessage READ printSystemMessage NOTIFY sigPrintSystemMessageChanged)
    Q_PROPERTY(bool printSystemError READ printSystemError NOTIFY sigPrintSystemMessageChanged)

    // Network, clock and power -------------------------------------------
    Q_PROPERTY(QStringList netInterfaces READ getNetworkInterfaces CONSTANT)
    Q_PROPERTY(bool currentNtp READ getCurrentNtp CONSTANT)
    Q_PROPERTY(QString currentTimezone READ getCurrentTimezone CONSTANT)

public:
    enum EnClosingMode {
        CeCmNothing = 0,
        CeCmShutDown = 1,
        CeCmSoftReboot = 2,
        CeCmHardReboot = 3,
    };
    Q_ENUM(EnClosingMode)

    //! The settings of one network interface.
    struct NetSettings
    {
        bool dhcp = false;
        QString ip;
        QString mask;
        QString gateway;
    };

    explicit System(QObject *parent = nullptr);
    ~System() override;

    /*!
     * Once, at the application's construction, after the configuration
     * exists: registers the network service's types, starts a printer
     * detection and drops the pending network settings.
     */
    void initialize();

    // Printers ============================================================

    OLM_Printer *netPrinters() const;
    OLM_Printer *printers() const;
    bool isPrinterDetectionRunning() const;
    QString getDefaultPrinter() const;

    //! Starts a printer detection, unless one is running; the queues are asked for again too.
    Q_INVOKABLE void listNetworkPrinters();
    /*!
     * Asks the print system for its queues, on a worker (the window never
     * waits on it): each installed printer gets its queue's state, or
     * "missing"; a queue the station does not list yet is added to the
     * installed printers; the default printer is updated. A print system
     * that does not answer within its bound says so in printSystemMessage.
     */
    Q_INVOKABLE void refreshPrintQueues();
    //! Whether the print system has a queue for the installed printer \a name, as last asked.
    Q_INVOKABLE bool printerHasQueue(const QString &name) const;
    QString printSystemMessage() const;
    bool printSystemError() const;
    /*!
     * Hands \a fileName to every installed printer named \a printerAlias:
     * a raw printer gets its bytes (sigRawPrintFinished()), any other its
     * print queue, titled with the file's name, the job followed until it
     * printed, ended unprinted or waits at its printer (printSystemMessage).
     */
    Q_INVOKABLE void printFile(const QString &printerAlias, const QString &fileName);
    //! Prints the test page on the installed printer named \a printerName; nothing when there is none.
    Q_INVOKABLE void testPrinterByName(const QString &printerName);
    /*!
     * Whether \a address can be a printer's: no blank or control character,
     * an optional protocol of URL form before "://", and for "socket" a
     * host (a name or an IP address) with at most a port after it.
     */
    Q_INVOKABLE bool isValidPrinterAddress(const QString &address) const;
    /*!
     * Appends a printer made of the three values to the installed list and
     * creates its queue in the print system (lpadmin, the address as
     * given, a socket address without port getting \a port), enabled and
     * accepting; printSystemMessage then says whether the queue was made
     * or why not (the print system may not let this station change its
     * printers). False for an invalid address, refused.
     */
    Q_INVOKABLE bool installNewPrinter(const QString &name, const QString &address, int port);
    /*!
     * Changes the printer at \a index of the detected list (when
     * \a addPrinter is true, then appending it to the installed list) or of
     * the installed list; its address must equal \a originalAddress, the
     * address the dialog opened with. Without an index, the first printer
     * of that list with exactly that address. Width and height are in
     * millimetres; the new resolution applies to them. Logs "Cannot add
     * printer", changes nothing and returns false when there is no such
     * printer or the new address is invalid.
     */
    Q_INVOKABLE bool addPrinter(const QString &originalAddress, const QString &name, const QString &address,
        int port, int width, int height, int dpi, const QString &tracking, bool addPrinter = false,
        int index = -1);
    Q_INVOKABLE void deletePrinter(int index);
    //! "address", "protocol" and "port" of the detected printer at \a index; empty when out of range.
    Q_INVOKABLE QVariantMap getPrinterFromIndex(int index) const;
    //! The same map for the first detected printer whose address contains \a address.
    Q_INVOKABLE QVariantMap getPrinterFromAddress(const QString &address) const;
    /*!
     * "address", "protocol", "port", "height", "width" (in dots) and "dpi"
     * of the installed printer named \a printerName: an exact name first,
     * else the first whose name contains it; empty when none does.
     */
    Q_INVOKABLE QVariantMap getInstalledPrinterParameters(const QString &printerName) const;
    //! An empty name, then the installed printers' names.
    Q_INVOKABLE QStringList listPrinterNames() const;
    //! The installed printers' names, in list order.
    Q_INVOKABLE QStringList listKnownPrinterNames() const;

    //! Takes the "printers" section of \a configuration (nothing when it has none); emits sigPrintersChanged().
    void loadPrintersSettings(const QSharedPointer<QJsonObject> &configuration);
    //! Sets \a configuration's "printers" to getPrintersSettings().
    void savePrintersSettings(QJsonObject &configuration) const;
    //! The "printers" section: "default_printer" "default" and the installed printers' "list".
    QJsonObject getPrintersSettings() const;
    //! Empties the installed list.
    void clearPrinters();
    /*!
     * Sends \a fileName's bytes raw to \a address (its host) on \a port, on
     * a thread of its own; the outcome is logged and comes as
     * sigRawPrintFinished().
     */
    void printRaw(const QString &address, int port, const QString &fileName);
    //! How long a raw print may take, PrintJob::DefaultTimeoutMs unless set.
    void setRawPrintTimeout(int timeoutMs);
    //! The bound of each call into the print system, DPrintSystem::DefaultCallTimeoutMs unless set.
    void setPrintSystemCallTimeout(int timeoutMs);
    /*!
     * Makes the test page go to \a printer (a PDF printer, say), which the
     * caller keeps alive, in place of the print system's printer of that
     * name; null goes back to the print system.
     */
    void setTestPagePrinter(QPrinter *printer);

    // Network, host name, clock and power =================================
    //
    // The interfaces are NetworkManager's active connections on an
    // Ethernet or Wi-Fi device, named by their connection name ("LAN"), as
    // "nmcli -t -f DEVICE,TYPE,STATE,CONNECTION device" lists them; their
    // address, mask and gateway come from "nmcli -t -f IP4.ADDRESS,IP4.GATEWAY
    // device show <device>", their DHCP flag from "nmcli -t -f ipv4.method
    // connection show <connection>" ("auto"). The pending settings change
    // the connection with "nmcli connection modify" and bring it up again
    // with "nmcli connection up". The clock goes through "timedatectl", the
    // host name through "hostnamectl", the closing actions through
    // "systemctl". Each command is bounded by a time-out; a failure is logged.

    QStringList getNetworkInterfaces() const;
    Q_INVOKABLE QString getIPFromInterface(const QString &interfaceName) const;
    Q_INVOKABLE QString getMaskFromInterface(const QString &interfaceName) const;
    Q_INVOKABLE QString getGatewayFromInterface(const QString &interfaceName) const;
    /*!
     * The hardware address of the computer's first network interface that
     * holds the IPv4 address of \a interfaceName; "" when there is none or
     * the interface is unknown or has no address.
     */
    Q_INVOKABLE QString getMacFromInterface(const QString &interfaceName) const;
    Q_INVOKABLE bool getDhcpFromInterface(const QString &interfaceName) const;
    /*!
     * Reads the interfaces and their settings from the network service
     * again: the active connections on Ethernet and Wi-Fi devices, each
     * read with getSettings().
     */
    void listConnections();
    /*!
     * Reads the settings of the interface \a connection, active on
     * \a device, from the network service: its first IPv4 address and mask
     * and its gateway from the device, its DHCP flag with getDhcpProps().
     * The interface is listed from then on, with these settings; a value
     * the service does not give is left empty.
     */
    void getSettings(const QString &device, const QString &connection);
    //! Sets \a settings' DHCP flag: whether \a connection takes its IPv4 address from DHCP ("auto").
    void getDhcpProps(const QString &connection, NetSettings &settings) const;
    /*!
     * Changes the interface \a interfaceName to \a dhcp, or to the static
     * \a ip, \a mask and \a gateway (which may be empty), and brings its
     * connection up again. True when the change went through, or when the
     * interface has these settings already; false, logged, for an interface
     * that is not listed, for an address, mask or gateway that is not a
     * dotted IPv4 address (or a mask that is not contiguous), or when a
     * command failed: nothing invalid reaches a command.
     */
    bool setSettings(const QString &interfaceName, const QString &ip, const QString &mask, const QString &gateway,
        bool dhcp);
    /*!
     * Applies the pending network settings, each interface's with
     * setSettings(), and the pending host name, then drops them. The
     * commands share one bounded time (see setNetworkApplyBudget()), since
     * this runs within the shutdown.
     */
    void applyNetworkSettings();

    Q_INVOKABLE QString getHostname() const;
    //! 1 to 63 ASCII letters, digits and "-", neither first nor last a "-".
    Q_INVOKABLE bool isValidHostname(const QString &hostname) const;
    /*!
     * Sets the computer's host name to a valid \a hostname that differs from
     * the current one; false for an invalid one or when the command fails.
     */
    bool setHostname(const QString &hostname);

    /*!
     * Sets the clock to \a hours : \a minutes of \a newDate ("M/d/yyyy");
     * hours 0 to 23, minutes 0 to 59 and a real date, else nothing is set.
     */
    Q_INVOKABLE void setClock(int hours, int minutes, const QString &newDate);
    //! Switches the network time synchronisation on or off.
    Q_INVOKABLE void setNTP(bool enable);
    //! Sets the time zone to \a timezone, an "Area/City" identifier.
    void setTimezone(const QString &timezone);
    //! The time zone as the computer had it when first asked; "" when unknown.
    QString getCurrentTimezone() const;
    //! Whether the time synchronisation was on when first asked.
    bool getCurrentNtp() const;
    /*!
     * Makes \a serverAddress (a host name, an IPv4 or a bracketed IPv6
     * address) the preferred time server; any other text is refused and
     * the file left as it is.
     */
    void setNtpServer(const QString &serverAddress);
    //! Whether setNtpServer() takes \a serverAddress; the regional page shows any other text as invalid.
    Q_INVOKABLE bool isValidNtpServer(const QString &serverAddress) const;
    //! Drops the preferred time servers from the time synchronisation file.
    void resetNtpServerToDefault();

    //! Writes \a command, as it is, on the power board's serial line (115200 8N1).
    void sendCommandToPowerManagement(const QString &command);
    //! Fades the window out, then ends the event loop.
    void shutdownCmd();
    //! Ends the event loop.
    void rebootCmd();

    //! A command the closing mode runs once the program has ended.
    struct ClosingCommand
    {
        QString program;
        QStringList arguments;
        /*!
         * The program started again, not waited for: runClosingCommand()
         * starts it on its own; the station program itself starts it in
         * its own process instead, and runs the command only where that
         * failed.
         */
        bool detached = false;

        bool isEmpty() const { return program.isEmpty(); }
    };

    /*!
     * What the closing mode that endApplication() was given asks of the
     * machine: "systemctl poweroff" for CeCmShutDown, "systemctl reboot" for
     * CeCmHardReboot, the program again for CeCmSoftReboot; empty for
     * CeCmNothing, or when endApplication() was not called, and always
     * empty for a supervised program.
     */
    ClosingCommand closingCommand() const;

    //! The exit status of a supervised program whose closing asks for a restart.
    static constexpr int c_restartExitCode = 75;
    /*!
     * A supervised program runs under another one (the demo, a starter
     * script, a service manager), whose machine
     * is not the station's: its closings never power the machine off,
     * reboot it or start the program again. A restart, of the program or of
     * the system, ends it with closingExitCode() c_restartExitCode, which
     * tells the supervisor to start it again; a shut down ends it with 0.
     */
    void setSupervised(bool supervised);
    bool isSupervised() const;
    //! The exit status the closing asks for: c_restartExitCode or 0.
    int closingExitCode() const;
    //! Runs \a command (nothing when empty); false, logged, when it could not be run.
    static bool runClosingCommand(const ClosingCommand &command);
    /*!
     * Runs closingCommand() once the event loop has ended. The program,
     * which must clean up first, takes closingCommand() before it destroys
     * the application and runs it with runClosingCommand() afterwards.
     */
    void runClosingAction();

    // Where the machine is reached; tests point these at fakes.

    //! The time synchronisation file; "/etc/chrony/chrony.conf" unless set.
    void setChronyConfigurationPath(const QString &path);
    QString chronyConfigurationPath() const;
    //! The power board's serial device; "/dev/ttyUSB0" unless set.
    void setPowerBoardDevice(const QString &device);
    QString powerBoardDevice() const;
    /*!
     * How long applyNetworkSettings() may spend on its commands together,
     * 10 s unless set; what is left when it has passed is logged and skipped.
     */
    void setNetworkApplyBudget(int milliseconds);
    /*!
     * The program and arguments started again for CeCmSoftReboot; the
     * running program's own path and arguments unless set.
     */
    void setRestartCommand(const QString &program, const QStringList &arguments);

public Q_SLOTS:
    /*!
     * Applies the pending network settings, then ends the program:
     * CeCmShutDown first emits sigApplyFadeOut(); every mode from 0 to 3
     * asks the event loop to end; any other value does nothing more.
     */
    void endApplication(int closingMode);
    //! Stores the settings of \a interfaceName, applied when the program ends.
    void saveNetworkSettings(const QString &interfaceName, const QString &ip, const QString &mask,
        const QString &gateway, bool dhcp);
    //! Stores the host name applied when the program ends.
    void saveHostname(const QString &hostname);
    //! Drops every pending network setting and the pending host name.
    void resetNetworkSettings();

Q_SIGNALS:
    void sigApplyFadeOut();
    void sigPrintersChanged();
    //! A raw print has ended: "Done", "Fail", or "" when there was no file to send.
    void sigRawPrintFinished(const QString &result);
    void sigPrintSystemMessageChanged();

private:
    std::unique_ptr<SystemPrinters> m_printers;
    std::unique_ptr<SystemPlatform> m_platform;
};
