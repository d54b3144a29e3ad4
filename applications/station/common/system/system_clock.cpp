/*
 * Sets and reads the machine's clock through timedatectl, and rewrites the chrony file that names
 * the preferred time server. The System methods check what they are given, then hand over to
 * SystemPlatform, which runs the commands, caches the properties and holds the file's path. The
 * setters return nothing: a refused value or a file that cannot be written is logged and the call
 * ends there.
 */
#include <station/common/system/system.h>
#include <station/common/system/system_platform_p.h>

#include <station/common/system/platform_text_rules.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>
#include <QTime>
#include <QTimeZone>

namespace {

const QString c_timedatectl = QStringLiteral("timedatectl");

// "Europe/Paris", "America/Argentina/Buenos_Aires", "Etc/GMT+1".
bool hasTimezoneForm(const QString &timezone)
{
    // Anchored, so the whole text must fit, and at least one "/" is required: "Europe/Paris" fits,
    // while "UTC" does not and passes setTimezone() only when Qt knows it.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z]+(?:/[A-Za-z0-9_+-]+)+")));
    return form.match(timezone).hasMatch();
}

} // namespace

// Clock -------------------------------------------------------------------

void System::setNTP(bool enable)
{
    m_platform->runCommand(c_timedatectl,
        { QStringLiteral("set-ntp"), enable ? QStringLiteral("true") : QStringLiteral("false") });
}

void System::setClock(int hours, int minutes, const QString &newDate)
{
    const QDate date = QDate::fromString(newDate, QStringLiteral("M/d/yyyy"));
    const QTime time(hours, minutes);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || !time.isValid() || !date.isValid()) {
        D_LOG(critical) << "ERROR: System::setClock: invalid date or time" << newDate << hours << minutes;
        return;
    }
    // The format pads to two digits and the seconds are a literal 00: hours 9 and minutes 5 give
    // "09:05:00".
    const QString stamp = date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + time.toString(QStringLiteral("hh:mm:00"));
    m_platform->runCommand(c_timedatectl, { QStringLiteral("set-time"), stamp });
}

void System::setTimezone(const QString &timezone)
{
    // Either test is enough: a well-formed name that Qt does not list still goes to timedatectl,
    // which has the last word.
    if (!QTimeZone::isTimeZoneIdAvailable(timezone.toUtf8()) && !hasTimezoneForm(timezone)) {
        D_LOG(critical) << "ERROR: System::setTimezone: invalid time zone" << timezone;
        return;
    }
    m_platform->runCommand(c_timedatectl, { QStringLiteral("set-timezone"), timezone });
}

QString SystemPlatform::timedateProperty(const QString &property) const
{
    // The cache is mutable so that const getters can fill it; the first answer serves the later
    // calls for that property, which would otherwise each wait for a process.
    const auto known = timedateProperties.constFind(property);
    if (known != timedateProperties.constEnd())
        return *known;
    const QString value = QString::fromUtf8(runCommand(c_timedatectl,
        { QStringLiteral("show"), QStringLiteral("-p"), property, QStringLiteral("--value") }))
                              .trimmed();
    timedateProperties.insert(property, value);
    return value;
}

QString System::getCurrentTimezone() const { return m_platform->timedateProperty(QStringLiteral("Timezone")); }

// A failed command answers with an empty text, which reads as off.
bool System::getCurrentNtp() const { return m_platform->timedateProperty(QStringLiteral("NTP")) == QLatin1String("yes"); }

// Time synchronisation file -----------------------------------------------

bool System::isValidNtpServer(const QString &serverAddress) const
{
    return PlatformTextRules::isValidNtpServer(serverAddress);
}

void System::setNtpServer(const QString &serverAddress)
{
    // The text becomes a line of a system file: nothing but a server name or address.
    if (!PlatformTextRules::isValidNtpServer(serverAddress)) {
        D_LOG(critical) << "ERROR: System::setNtpServer: invalid server address" << serverAddress;
        return;
    }
    // The word prefer is what rewriteChronyFile() looks for: without it the next change would not
    // remove this line, and servers would pile up.
    m_platform->rewriteChronyFile(QStringLiteral("server %1 iburst minpoll 2 prefer").arg(serverAddress),
        QStringLiteral("Configuration NTP mise à jour avec succès dans"));
}

void System::resetNtpServerToDefault()
{
    m_platform->rewriteChronyFile(QString(), QStringLiteral("Les serveurs NTP préférés ont été réinitialisés dans"));
}

void SystemPlatform::rewriteChronyFile(const QString &addedLine, const QString &successText)
{
    QFile source(chronyPath);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        D_LOG(critical) << "ERROR: Erreur : impossible d'ouvrir" << chronyPath;
        return;
    }
    // "server myhost iburst minpoll 2 prefer" is dropped, "server myhost iburst" stays, and so
    // does a commented line, as the match starts at the first character.
    static const QRegularExpression preferredServer(QStringLiteral("^server\\s+\\S+\\s+.*prefer.*"));
    QString kept;
    QTextStream lines(&source);
    lines.setCodec("UTF-8");
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        if (!preferredServer.match(line).hasMatch())
            kept += line + QLatin1Char('\n');
    }
    source.close();
    // Each kept line was given its line end, so the addition starts on a line of its own even when
    // the file did not end with one.
    if (!addedLine.isEmpty())
        kept += addedLine + QLatin1Char('\n');

    // Replaced whole or not at all: the time service must never read half a file.
    QSaveFile target(chronyPath);
    // Tested in this order so that a failed open or write does not reach the commit; the old file
    // then stays in place.
    if (!target.open(QIODevice::WriteOnly) || target.write(kept.toUtf8()) < 0 || !commitSaveFile(target)) {
        D_LOG(critical) << "ERROR: Erreur : impossible de sauvegarder dans" << chronyPath;
        return;
    }
    D_LOG(debug) << successText << chronyPath;
}
