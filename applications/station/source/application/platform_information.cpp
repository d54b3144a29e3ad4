#include "platform_information.h"

#include "application_build_info.h"

#include <d_process_runner.h>

#include <QFile>
#include <QPrinterInfo>
#include <QTextStream>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>

namespace StationApplication {

namespace PlatformInformation {

namespace {

QString &releaseFilePath()
{
    static QString path = QString::fromLatin1(c_defaultOsReleaseFilePath);
    return path;
}

// How long "id -un" may take when the account database gives no name.
constexpr int UserNameCommandTimeoutMs = 30000;

} // namespace

QString version()
{
    return QStringLiteral(STATION_APPLICATION_VERSION);
}

QString gitHash()
{
    return QStringLiteral(STATION_APPLICATION_GIT_HASH);
}

QString osVersion()
{
    const QString path = releaseFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The message handler may not be set up for the caller (the
        // information server's parameters); standard error always is.
        std::fprintf(stderr, "Impossible d'ouvrir le fichier %s.\n", qUtf8Printable(path));
        return QString();
    }
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        if (line.startsWith(QLatin1String("VERSION_ID=")))
            return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed().remove(QLatin1Char('"'));
    }
    return QString();
}

void setOsReleaseFilePath(const QString &path)
{
    releaseFilePath() = path.isEmpty() ? QString::fromLatin1(c_defaultOsReleaseFilePath) : path;
}

QString osReleaseFilePath()
{
    return releaseFilePath();
}

QString osUserName()
{
    if (const passwd *account = ::getpwuid(::geteuid())) {
        if (account->pw_name && *account->pw_name)
            return QString::fromLocal8Bit(account->pw_name);
    }
    // An account that only a name service knows: ask the system's own tool.
    const DProcessResult result
        = DProcessRunner().run(QStringLiteral("id"), { QStringLiteral("-un") }, UserNameCommandTimeoutMs);
    if (!result.succeeded())
        return QString();
    QByteArray output = result.standardOutput;
    const int nul = output.indexOf('\0');
    if (nul >= 0)
        output.truncate(nul);
    return QString::fromLocal8Bit(output).trimmed();
}

QStringList printers()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    names.prepend(QStringLiteral("default"));
    return names;
}

} // namespace PlatformInformation

} // namespace StationApplication
