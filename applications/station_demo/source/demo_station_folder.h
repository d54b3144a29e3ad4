#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace StationDemo {

/*!
 * The folder of the demo station, apart from the user's own station: the
 * station program runs with its configuration and data locations below it
 * (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME), so it
 * finds there its own configuration, element file, users, sequences,
 * report template and results, and leaves the user's station alone.
 *
 * \code
 * <root>/README.txt                 what the demo is and where things are
 * <root>/demo_station.json          the folder's version, the controller's port and the language; written last
 * <root>/nok                        while it exists, the simulated controller answers NOK
 * <root>/config/station/access_control.ini    the demo administrator's name (owner-only)
 * <root>/data/Velmar/stationapp/media/internal_storage/
 *     .config/config_system.json    users, station name, language
 *     .config/elements.json         Modbus TCP driver → Quendo device → Quendo screwdriver "T1"
 *     sequences/                    the sample sequence "DEMO"
 *     templates/default_report.lrxml
 *     reports/database/, reports/pdf/   the runs' databases, CSV files and reports
 *     logs/security.log
 * \endcode
 *
 * prepare() writes a folder that has no demo_station.json yet, and writes
 * that file last: a folder left half-written is prepared again whole.
 *
 * The demo makes its station in one language (setLanguage(), "en_GB"
 * unless told otherwise): the configuration's language, and the names it
 * gives its station, line, users, elements, their parameters and its
 * sequence, which are the station texts installed when prepare() runs
 * (the station's own file of that language).
 */
class DemoStationFolder
{
public:
    static constexpr quint16 c_defaultControllerPort = 5020;
    //! What the demo's operator and administrator type on the login panel.
    static const QString c_operatorNumber;
    static const QString c_administratorName;
    //! The sample sequence's identifier.
    static const QString c_sequenceId;

    explicit DemoStationFolder(const QString &root);

    //! The language prepare() makes the station in ("en_GB", "fr_FR").
    void setLanguage(const QString &code);
    QString language() const { return m_language; }
    //! The language the folder was prepared in; empty before.
    QString preparedLanguage() const;
    //! The station's name, as the installed texts write it.
    static QString stationName();

    //! "<data home>/stationapp-demo", the demo of this account.
    static QString defaultRoot();

    QString root() const { return m_root; }
    bool isPrepared() const;
    /*!
     * Writes the whole demo station for a controller on 127.0.0.1:\a port;
     * false, with \a error, when a file could not be written.
     */
    bool prepare(quint16 controllerPort, QString *error);
    //! The controller's port the folder was prepared for; 0 before.
    quint16 controllerPort() const;

    QString nokFile() const;
    QString internalStorage() const;
    QString configurationDirectory() const;
    QString sequencesDirectory() const;
    QString templatesDirectory() const;
    QString resultsDirectory() const;
    QString reportsDirectory() const;
    QString accessSettingsFile() const;

    //! \a base with the station's locations below the folder.
    QProcessEnvironment stationEnvironment(const QProcessEnvironment &base) const;

private:
    QString path(const QString &relative) const;
    bool writeSystemConfiguration(QString *error) const;
    bool writeElementsFile(quint16 controllerPort, QString *error) const;
    bool writeAccessSettings(QString *error) const;
    bool writeReportTemplate(QString *error) const;
    bool writeReadme(quint16 controllerPort, QString *error) const;

    QString m_root;
    QString m_language = QStringLiteral("en_GB");
};

} // namespace StationDemo
