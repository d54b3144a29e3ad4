#pragma once

#include "station_chain.h"
#include <test_support/free_ports.h>
#include <station/shell/tests/process/station_folder.h>
#include "window_driver.h"

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <memory>

namespace StationTest {

/*!
 * The station program itself (the built "stationapp"), started as a
 * process on a station folder of its own, offscreen, with its window
 * reachable through its UI automation channel (WindowDriver).
 *
 * The folder holds what an installed station holds: the system
 * configuration with the test users (test_users.h), the station's name and
 * its own ports (status registers, HTTP API), the MQTT and syslog client
 * files, the USB device register naming the scanner's pseudo-terminal, the
 * label printer's PDF file, the element file, the built plug-ins and the
 * sequences in its internal storage. Several of them run side by side on
 * one machine; a folder outlives its program, so the program can be killed
 * and started again on it.
 */
class ProcessStation
{
public:
    struct Setup
    {
        //! The station's name, which the HTTP API, MQTT and syslog carry.
        QString name;
        QList<ChainIds> chainIds;
        QList<ToolChain> chains;
        //! The MQTT broker on 127.0.0.1 and the station's root topic; none when 0.
        quint16 brokerPort = 0;
        QString rootTopic;
        //! The plant systems ("sender_id") whose MQTT commands the station runs; none when empty.
        QStringList mqttSenders;
        //! The syslog receiver on 127.0.0.1 (UDP); none when 0.
        quint16 syslogPort = 0;
        //! The syslog server's name or address, in place of 127.0.0.1.
        QString syslogHost;
        //! The syslog lines go over TCP, not UDP.
        bool syslogOverTcp = false;
        //! The barcode scanner's pseudo-terminal; none when empty.
        QString scannerDevice;
        /*!
         * A folder shared with other stations, as a network share: the
         * station's results databases go to its "database" folder, its
         * reports to "pdf". The station's own folders when empty.
         */
        QString sharedResultsFolder;
        //! The board's GPIO file tree; the system's when empty.
        QString gpioBasePath;
        //! The station's language.
        QString language = QStringLiteral("en_GB");
        //! The users and user groups, in the access control's form; those of test_users.h when empty.
        QJsonObject users;
        //! A station that only edits sequences and profiles, without production.
        bool editorOnly = false;
        //! What the build ships: its texts in every language (else identifiers), help pages, product catalogue.
        bool shippedData = false;
        //! Keys over the system configuration's "informationServer" section (the limits of its ports).
        QVariantMap informationServer;
        //! Sections of the system configuration in place of the delivered ones ("printers", …).
        QJsonObject configurationSections;
        /*!
         * Every label goes into the station's one PDF file (labelFile()),
         * as on a station without print server; with false, labels go to
         * the print system, as the station's printers name it.
         */
        bool labelsIntoFile = true;
        //! Keys over the API server's service file (plain, on apiPort(), unless they say otherwise).
        QVariantMap apiServer;
        //! Keys over the MQTT client's service file, when there is a broker.
        QVariantMap mqttClient;
        //! A window of this size, not the whole screen, when not empty: room for long lists offscreen.
        QSize windowSize;
        /*!
         * Whether the results databases and the reports are mirrored, by
         * the station's file synchronisation, to a share: folders of the
         * storage that the "results" and "pdfResults" roles name
         * (shareFolder()), as a mounted network share would be.
         */
        bool mirroredToShare = false;
    };

    /*!
     * The program \a executable; with StationFolder::ProgramFiles::Linked its
     * file and its plug-ins are hard links to the built ones (many stations
     * of one machine).
     */
    explicit ProcessStation(
        const QString &executable, StationFolder::ProgramFiles files = StationFolder::ProgramFiles::Copied);
    ~ProcessStation();

    //! Writes the station's files; false when one could not be written.
    bool prepare(const Setup &setup);
    /*!
     * Sets \a name to \a value in the program's environment from the next
     * start() on: QT_QPA_PLATFORM "xcb" and DISPLAY put the window on an
     * X server of the test's own (a screen larger than the offscreen one).
     */
    void setEnvironment(const QString &name, const QString &value) { m_folder.setEnvironment(name, value); }
    //! Runs the program on \a timings from the next start() on (see StationFolder::setTimings()).
    void setTimings(StationTimings::Override::Entries timings) { m_folder.setTimings(timings); }
    //! Starts the program through \a launcher from the next start() on (see StationFolder::setLauncher()).
    void setLauncher(const QStringList &launcher) { m_folder.setLauncher(launcher); }
    //! Starts the program in \a folder from the next start() on (see StationFolder::setWorkingDirectory()).
    void setWorkingDirectory(const QString &folder) { m_folder.setWorkingDirectory(folder); }
    //! Starts the program and connects to its window; false when it did not come up.
    bool start();
    //! SIGKILL: the program ends at once, as on a power cut.
    bool kill();
    //! SIGTERM, and waits for the end of the program; false when it did not end well.
    bool terminate();
    //! Sends \a signalNumber (SIGTERM, SIGINT …) and waits as terminate() does.
    bool stopBySignal(int signalNumber);

    WindowDriver &window() { return m_window; }
    ProgramOutput &output() { return *m_output; }
    bool isRunning() const { return m_program && m_program->state() != QProcess::NotRunning; }
    //! Whether the program has ended by itself with exit code 0.
    bool endedWell() const
    {
        return m_program && !isRunning() && m_program->exitStatus() == QProcess::NormalExit && m_program->exitCode() == 0;
    }
    //! The program's process id; 0 while it does not run.
    qint64 processId() const { return m_program ? m_program->processId() : 0; }

    quint16 modbusPort() const { return m_modbusPort; }
    quint16 apiPort() const { return m_apiPort; }
    QString root() const { return m_folder.root(); }
    QString configurationPath() const;
    /*!
     * The station's certificates directory: the certificate manager's
     * "config.json" and "custom/", and one folder per service
     * ("api_server", "api_client"), the folder its page lists.
     */
    QString certificatesPath() const;
    //! The folder the sequences are saved in, and the report templates.
    QString sequencesPath() const;
    QString templatesPath() const;
    //! The PDF file every label is printed into.
    QString labelFile() const;
    //! The folder the results databases go to.
    QString resultsFolder() const;
    //! The folder the reports and CSV files go to.
    QString reportsFolder() const;
    //! The share the results are mirrored to ("database" and "pdf" in it), with Setup::mirroredToShare.
    QString shareFolder() const;
    //! Every file below the station's own folder and the shared results folder, for messages.
    QStringList files() const;

    /*!
     * Logs the operator \a number in on the login panel; false when the
     * panel did not close.
     */
    bool logIn(const QString &number);
    /*!
     * Chooses the sequence \a sequenceId on the production tile's panel and
     * waits until the product field has the focus.
     */
    bool chooseSequence(const QString &sequenceId);

    //! Keeps the program's output beside the test's build when the test failed.
    void keepOutputOnFailure(const QString &name);

    //! The path of the UI automation channel of the program's current start.
    QString socketPath() const;

private:
    QString internalStoragePath(const QString &folder) const;
    QString pluginsPath() const;
    bool writeSystemConfiguration(const Setup &setup);

    StationFolder m_folder;
    StationFolder::ProgramFiles m_files;
    QString m_executable;
    QString m_socketFolder;
    quint16 m_modbusPort = 0;
    quint16 m_apiPort = 0;
    QString m_sharedResults;
    std::unique_ptr<QProcess> m_program;
    std::unique_ptr<ProgramOutput> m_output;
    WindowDriver m_window;
    QString m_failureName;
    int m_starts = 0;
};

} // namespace StationTest
