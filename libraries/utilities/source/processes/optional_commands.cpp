#include <utilities/processes/optional_commands.h>

#include <QStandardPaths>

namespace OptionalCommands {

namespace {

struct Command
{
    const char *program;
    const char *feature;
};

constexpr Command c_commands[] = {
    { "timedatectl", "clock and time zone" },
    { "hostnamectl", "host name" },
    { "systemctl", "power off and reboot" },
    { "nmcli", "network settings" },
    { "lpinfo", "printer detection" },
    { "lpstat", "printer list" },
    { "lp", "printing" },
    { "pdfunite", "merged PDF reports" },
    { "bluetoothctl", "Bluetooth pairing" },
    { "rfcomm", "Bluetooth serial links" },
};

bool onPath(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

bool isOptional(const QString &program)
{
    for (const Command &command : c_commands) {
        if (program == QLatin1String(command.program))
            return true;
    }
    return false;
}

bool isMissing(const QString &program)
{
    return isOptional(program) && !onPath(program);
}

QStringList missing()
{
    QStringList found;
    for (const Command &command : c_commands) {
        if (!onPath(QLatin1String(command.program)))
            found.append(QStringLiteral("%1 (%2)").arg(QLatin1String(command.program), QLatin1String(command.feature)));
    }
    return found;
}

} // namespace OptionalCommands
