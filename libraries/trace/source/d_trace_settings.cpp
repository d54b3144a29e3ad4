/*
 * Turns the trace section of a configuration map into checked settings and renders them as one
 * line of text. apply() changes only what the map names, so it can be called again with a partial
 * map; numbers that fail their check mostly leave the former value standing. What needs action
 * beyond storing a value, a new log file or the UDP output, is handed back in Changes for the
 * caller to carry out.
 */
#include <trace/d_trace_settings.h>

#include <trace/d_trace.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <limits>

namespace {

// A number given as a JSON number or as a text that holds one.
bool readInteger(const QVariant &value, int *result)
{
    // On failure *result stays untouched, which is what lets callers keep the former value.
    bool ok = false;
    const int number = value.toInt(&ok);
    if (ok)
        *result = number;
    return ok;
}

bool readIntegerInRange(const QVariant &value, int minimum, int maximum, int *result)
{
    // Read into a local first, so that a number out of range never reaches *result; both bounds
    // are allowed.
    int number = 0;
    if (!readInteger(value, &number) || number < minimum || number > maximum)
        return false;
    *result = number;
    return true;
}

const QStringList &levelWords()
{
    static const QStringList words { DTrace::logLevelDebug(), DTrace::logLevelVerbose(), DTrace::logLevelInfo(),
        DTrace::logLevelUser(), DTrace::logLevelWarning(), DTrace::logLevelError(), DTrace::logLevelCritical(),
        DTrace::logLevelFatal() };
    return words;
}

// The base name with the station's logs folder in place of its placeholder.
QString expandedBaseName(const QString &baseName)
{
    // Only a placeholder at the very start is replaced; elsewhere in the name it stays as text.
    const QString &placeholder = DTraceSettings::c_logsFolderPlaceholder;
    if (!baseName.startsWith(placeholder))
        return baseName;
    return PreConfiguration::getLogsDirectoryPath() + baseName.mid(placeholder.size());
}

} // namespace

const QString DTraceSettings::c_logsFolderPlaceholder = QStringLiteral("{{LOGS_FOLDER}}");

QStringList DTraceSettings::defaultDisplayLevels()
{
    return { DTrace::logLevelInfo(), DTrace::logLevelUser(), DTrace::logLevelFatal(), DTrace::logLevelCritical() };
}

DTraceSettings::Changes DTraceSettings::apply(const QVariantMap &settings)
{
    Changes changes;
    // Tells a missing key from one given with an unusable value, and leaves *value alone when the
    // key is missing.
    auto present = [&settings](const char *key, QVariant *value) {
        const auto found = settings.constFind(QLatin1String(key));
        if (found == settings.constEnd())
            return false;
        *value = found.value();
        return true;
    };
    QVariant value;

    if (present("tracePrmDisplayTimeLimit", &value))
        readIntegerInRange(value, 5, 86400, &displayTimeLimit);
    if (present("tracePrmDisplayNumberLimit", &value))
        readIntegerInRange(value, 1, 1000, &displayNumberLimit);
    if (present("tracePrmDisplayLevels", &value)) {
        const QStringList wanted = value.toStringList();
        // An empty list, or a value that converts to none, keeps the current levels. Unknown words
        // are dropped, and if nothing is left the defaults apply, so the display never ends up
        // without a level.
        if (!wanted.isEmpty()) {
            displayLevels.clear();
            for (const QString &level : wanted) {
                const QString word = level.toUpper();
                if (levelWords().contains(word))
                    displayLevels.append(word);
            }
            if (displayLevels.isEmpty())
                displayLevels = defaultDisplayLevels();
        }
    }
    if (present("tracePrmActiveOutputStd", &value))
        standardOutputActive = value.toBool();
    if (present("tracePrmLogFileBaseName", &value)) {
        logFileBaseName = expandedBaseName(value.toString());
        changes.logFileBaseNameGiven = true;
    }
    if (present("tracePrmLogFileMaxSize", &value)) {
        // Unlike the other numbers, an unreadable size does not keep the former value but becomes
        // 0.
        if (!readInteger(value, &logFileMaxSize))
            logFileMaxSize = 0;
    }
    if (present("tracePrmLogFileMaxCount", &value))
        readIntegerInRange(value, 1, std::numeric_limits<int>::max(), &logFileMaxCount);
    if (present("tracePrmLogFileMaxTotalSize", &value)) {
        // Read as 64 bits, since the total may exceed what an int holds.
        bool ok = false;
        const qint64 bytes = value.toLongLong(&ok);
        if (ok && bytes >= 1)
            logFileMaxTotalSize = bytes;
    }
    if (present("tracePrmUdpDestinationHost", &value)) {
        // A literal address only: a name would need a lookup on every start.
        QHostAddress address;
        address.setAddress(value.toString());
        udpDestinationHost = address;
    }
    // Reached with or without the host key: a text that is no address, or a host never set, ends
    // as broadcast.
    if (udpDestinationHost.isNull())
        udpDestinationHost = QHostAddress(QHostAddress::Broadcast);
    if (present("tracePrmUdpDestinationPort", &value))
        readIntegerInRange(value, 1024, 49151, &udpDestinationPort);
    // Only passed on: the socket is opened by the caller, once the host and port above are
    // settled.
    if (present("tracePrmActiveOutputUdp", &value))
        changes.udpOutputRequested = value.toBool();
    return changes;
}

QString DTraceSettings::summary() const
{
    QString text = QStringLiteral("Display (< %1 s | < %2 items)").arg(displayTimeLimit).arg(displayNumberLimit);
    text += standardOutputActive ? QStringLiteral(", Std active") : QStringLiteral(", Std inactive");
    if (!udpDestinationHost.isNull() && udpDestinationPort > 0)
        text += QStringLiteral(", UDP (%1:%2)").arg(udpDestinationHost.toString()).arg(udpDestinationPort);
    else
        text += QStringLiteral(", UDP inactive");
    // Name and size go in through one arg() call, so a "%2" inside the base name is not taken for
    // a place marker.
    if (!logFileBaseName.isEmpty())
        text += QStringLiteral(", File %1*.log (< %2 Bytes)").arg(logFileBaseName, QString::number(logFileMaxSize));
    else
        text += QStringLiteral(", File inactive");
    return text;
}
