#pragma once

#include <QString>

/*!
 * The data a station ships beside its program, and how it reaches the
 * station's own folders.
 *
 * The shipped folder (directoryPath()) holds the product catalogue
 * "products_database.db" with its pictures in "productsIcons", the USB
 * device register "usb-register.csv" and the default report template
 * "templates/default_report.lrxml". It sits at the same place beside the
 * program in the build tree and under the installation prefix.
 *
 * The station reads these files from its own folders, where a site may
 * replace them: the catalogue, its pictures and the register from the
 * configuration directory, the template from the templates folder. The
 * install functions copy what a station lacks there, and leave what it has:
 *
 * | File            | Copied when                                                    |
 * |-----------------|----------------------------------------------------------------|
 * | catalogue       | the station has none, or an older version (its "Version")      |
 * | its pictures    | the catalogue is copied, or a picture is missing               |
 * | USB register    | the station would read no register (DUsbService::stationRegisterPath) |
 * | report template | the templates folder holds no template at all, or its copy of the default is one an earlier version shipped, unchanged |
 *
 * Each file is written whole (QSaveFile), so that a station never reads a
 * half-copied one. Every function logs what it copied and why it failed.
 */
class StationShippedData
{
public:
    //! Reads the shipped files from \a directory.
    explicit StationShippedData(const QString &directory = directoryPath());

    //! The shipped folder of the running program.
    static QString directoryPath();

    QString directory() const { return m_directory; }
    QString catalogueFilePath() const;
    QString usbRegisterFilePath() const;
    QString defaultTemplateFilePath() const;

    /*!
     * Puts the shipped catalogue into \a catalogueFilePath and its pictures
     * into \a iconsDirectoryPath, unless the station's catalogue is as new
     * as the shipped one. False when a copy failed.
     */
    bool installCatalogue(const QString &catalogueFilePath, const QString &iconsDirectoryPath) const;

    /*!
     * Puts the shipped register at \a registerFilePath, the register the
     * station is about to read, when that file does not exist. False when
     * the copy failed.
     */
    bool installUsbRegister(const QString &registerFilePath) const;

    /*!
     * Puts the default report template into \a templatesDirectoryPath when
     * that folder holds no ".lrxml" file, and brings the folder's copy of
     * the default up to date when it is byte for byte a form an earlier
     * version shipped (isShippedDefaultTemplate()): a copy the station made
     * and nobody changed. A copy changed at the site is left as it is, with
     * a log line saying the default has a newer form. Returns the name of
     * the template copied, or an empty text when nothing was copied.
     */
    QString installDefaultTemplate(const QString &templatesDirectoryPath) const;

    //! Whether \a bytes are, unchanged, one of the forms of the default report template this station shipped.
    static bool isShippedDefaultTemplate(const QByteArray &bytes);

    //! The "Version" of the catalogue at \a filePath; empty when it has none or cannot be read.
    static QString catalogueVersion(const QString &filePath);

private:
    QString m_directory;
};
