// The configuration files the station reads at start. The first byte of the
// input chooses the file, the rest is its content:
//   even: the system configuration "config_system.json", read by the
//         configuration object as the station makes it, which then hands its
//         users to access control and its storage folders to the
//         directories;
//   odd:  the station settings "configuration.ini" (QSettings' INI format),
//         read for the key of the stored share passwords.
//
// No share is mounted (the share and synchronisation managers are the
// configuration tests' fakes), the time-zone command is a fake of this
// target first on PATH, the keyboard file lies in a folder of its own, and
// nothing is written outside the station's folders.

#include "fuzz_files.h"
#include "fuzz_target.h"

#include <access_management/access_control_manager.h>
#include <configuration/configuration_settings.h>
#include <configuration/d_be_configuration.h>
#include <fake_share_manager.h>
#include <fake_sync_manager.h>
#include <utilities/ui/keyboard_management.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<SysconfigTest::FakeShareManagerFactory> s_shares;
std::unique_ptr<SysconfigTest::FakeSyncManagerFactory> s_sync;

// A time-zone command that changes nothing, found before the real one.
void installFakeTimeZoneCommand()
{
    const QString folder = StationFuzz::keptFolder() + QStringLiteral("/bin");
    const QString command = folder + QStringLiteral("/timedatectl");
    StationFuzz::writeInput(command, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(command, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(folder) + ':' + qgetenv("PATH"));
    if (QStandardPaths::findExecutable(QStringLiteral("timedatectl")) != command) {
        std::fprintf(stderr, "the fake time-zone command is not the one found\n");
        std::abort();
    }
}

void readSystemConfiguration(const QString &scratch, const QByteArray &content)
{
    const QString configuration = scratch + QStringLiteral("/config");
    StationFuzz::writeInput(configuration + QStringLiteral("/config_system.json"), content);
    {
        AccessControlManager access(QStringLiteral("fuzz"));
        DBeConfiguration station(configuration, QStringLiteral("config_system.json"),
            scratch + QStringLiteral("/removable"), &access, scratch + QStringLiteral("/sync.db"),
            scratch + QStringLiteral("/trash"));
        station.loadUsers();
        station.loadDirectories();
        QCoreApplication::sendPostedEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void readStationSettings(const QString &scratch, const QByteArray &content)
{
    const QString file = scratch + QStringLiteral("/configuration.ini");
    StationFuzz::writeInput(file, content);
    ConfigurationSettings::readFile(file);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::initializeFileTarget();
    installFakeTimeZoneCommand();
    // The zone the default configuration names: only a file naming another one runs the command.
    qputenv("TZ", "Europe/Paris");
    KeyboardManagement::setCompositorConfigFilePath(StationFuzz::keptFolder() + QStringLiteral("/weston.ini"));
    PreConfiguration::overrideDataStorageRootPath(StationFuzz::keptFolder() + QStringLiteral("/storage"));
    PreConfiguration::init(QCoreApplication::instance());
    // No synchronisation threads: the folders are what is read here.
    PreConfiguration::updateData(QStringLiteral("isEditorOnly"), true);
    s_shares = std::make_unique<SysconfigTest::FakeShareManagerFactory>();
    s_sync = std::make_unique<SysconfigTest::FakeSyncManagerFactory>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > StationFuzz::maxFileInput)
        return 0;
    const QString scratch = StationFuzz::scratchFolder();
    const QByteArray content = StationFuzz::bytes(data + 1, size - 1);
    if (data[0] % 2 == 0)
        readSystemConfiguration(scratch, content);
    else
        readStationSettings(scratch, content);
    StationFuzz::requireConfined(scratch,
        { scratch + QStringLiteral("/config"), scratch + QStringLiteral("/removable"),
            scratch + QStringLiteral("/sync.db"), scratch + QStringLiteral("/trash"),
            scratch + QStringLiteral("/configuration.ini") });
    return 0;
}
