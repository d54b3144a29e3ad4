#pragma once

#include <test_support/environment_guard.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/temporary_station.h>

#include <QDir>
#include <QFile>
#include <QString>

/*!
 * A station for the storage maintenance tests: its configuration,
 * certificates and data folders in a temporary folder, a removable storage
 * ("usbKeyMountPath" on a development computer) beside them, and a fake
 * "sync" first on PATH that records each call and exits with the code of
 * setSyncExitCode(), once setSyncHeld(false) lets it (at most 30 s).
 *
 * Make it before the storage back-end, which reads the removable storage
 * path once.
 */
class StorageTestStation
{
public:
    StorageTestStation()
        : m_path("PATH", makeFakeSync() + ':' + qgetenv("PATH"))
    {
        PreConfiguration::overrideDataStorageRootPath(station.filePath(QStringLiteral("data")));
        config = station.makeFolder(QStringLiteral("data/internal_storage/.config"));
        certificates = station.makeFolder(QStringLiteral("data/internal_storage/.config/certificates"));
        sequences = station.makeFolder(QStringLiteral("data/internal_storage/sequences"));
        pdf = station.makeFolder(QStringLiteral("data/internal_storage/reports/pdf"));
        databases = station.makeFolder(QStringLiteral("data/internal_storage/reports/database"));
        media = station.makeFolder(QStringLiteral("data/internal_storage/media"));
        usb = station.makeFolder(QStringLiteral("usb"));
        PreConfiguration::updateData(QStringLiteral("configDirPath"), config);
        PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), certificates);
        PreConfiguration::updateData(QStringLiteral("sequencesDirPath"), sequences);
        PreConfiguration::updateData(QStringLiteral("pdfReportsDirPath"), pdf);
        PreConfiguration::updateData(QStringLiteral("databaseReportsDirPath"), databases);
        PreConfiguration::updateData(QStringLiteral("mediaDirPath"), media);
        PreConfiguration::updateData(QStringLiteral("usbKeyMountPath"), usb);
        PreConfiguration::updateData(QStringLiteral("isDevComputer"), true);
        PreConfiguration::updateData(QStringLiteral("backupConfigFilename"), QStringLiteral("config.cfg"));
    }

    ~StorageTestStation() { PreConfiguration::overrideDataStorageRootPath(QString()); }

    StorageTestStation(const StorageTestStation &) = delete;
    StorageTestStation &operator=(const StorageTestStation &) = delete;

    //! The code the next "sync" calls exit with.
    void setSyncExitCode(int code) const
    {
        station.writeFile(QStringLiteral("sync-exit-code"), QByteArray::number(code));
    }

    //! While \a held, a "sync" that has started does not end.
    void setSyncHeld(bool held) const
    {
        if (held)
            station.writeFile(QStringLiteral("sync-hold"), "held");
        else
            QFile::remove(station.filePath(QStringLiteral("sync-hold")));
    }

    //! How often "sync" ran.
    int syncCalls() const { return station.readFile(QStringLiteral("sync-calls")).count('\n'); }

    //! Writes \a contents to \a relative below \a folder; returns its path.
    static QString write(const QString &folder, const QString &relative, const QByteArray &contents)
    {
        const QString path = folder + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
            return QString();
        return path;
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    StationTest::TemporaryStation station;
    QString config;
    QString certificates;
    QString sequences;
    QString pdf;
    QString databases;
    QString media;
    QString usb;

private:
    QByteArray makeFakeSync()
    {
        const QString bin = station.makeFolder(QStringLiteral("bin"));
        const QString script = QStringLiteral("#!/bin/sh\n"
                                              "echo called >> '%1'\n"
                                              "n=0\n"
                                              "while [ -e '%3' ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n"
                                              "code=$(cat '%2' 2>/dev/null)\n"
                                              "exit ${code:-0}\n")
                                   .arg(station.filePath(QStringLiteral("sync-calls")),
                                       station.filePath(QStringLiteral("sync-exit-code")),
                                       station.filePath(QStringLiteral("sync-hold")));
        const QString sync = station.writeFile(QStringLiteral("bin/sync"), script.toUtf8());
        QFile::setPermissions(sync, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return bin.toUtf8();
    }

    StationTest::EnvironmentGuard m_path;
};
