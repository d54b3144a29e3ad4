#pragma once

#include <test_support/environment_guard.h>
#include <test_support/temporary_station.h>

#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include <memory>

namespace StationTest {

/*!
 * For one scope, puts commands of the given names that do nothing and
 * succeed first on PATH, from a folder of \a station: code under test that
 * would change this machine (its time zone through "timedatectl", say)
 * then changes nothing.
 */
class SucceedingCommands
{
public:
    SucceedingCommands(const TemporaryStation &station, const QStringList &names)
    {
        const QString folder = station.makeFolder(QStringLiteral("succeeding-commands"));
        for (const QString &name : names) {
            const QString path = station.writeFile(QStringLiteral("succeeding-commands/") + name, "#!/bin/sh\nexit 0\n");
            if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
                return;
        }
        m_path = std::make_unique<EnvironmentGuard>("PATH", QFile::encodeName(folder) + ':' + qgetenv("PATH"));
        for (const QString &name : names) {
            if (QStandardPaths::findExecutable(name) != folder + QLatin1Char('/') + name)
                return;
        }
        m_valid = true;
    }

    //! Whether every command was made and is the one PATH finds first.
    bool isValid() const { return m_valid; }

private:
    std::unique_ptr<EnvironmentGuard> m_path;
    bool m_valid = false;
};

} // namespace StationTest
