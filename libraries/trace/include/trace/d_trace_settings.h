#pragma once

#include <trace/tracelib_global.h>

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QVariantMap>

/*!
 * The trace configuration as read from the log configuration file: what
 * the trace manager shows, where it writes, and how much it keeps.
 *
 * apply() takes the "tracePrm…" keys of a configuration map. An absent key
 * leaves its value as it was; a value outside its range, or one that does
 * not convert where it must, is ignored without a report. Numbers may be
 * given as JSON numbers or as texts that hold a number.
 *
 * | Key                           | Accepted                    | Default                        |
 * |-------------------------------|-----------------------------|--------------------------------|
 * | "tracePrmDisplayTimeLimit"    | 5 … 86400 s                 | 86400                          |
 * | "tracePrmDisplayNumberLimit"  | 1 … 1000                    | 1000                           |
 * | "tracePrmDisplayLevels"       | list of level words         | INFO, USER, FATAL, CRITICAL    |
 * | "tracePrmActiveOutputStd"     | boolean                     | true                           |
 * | "tracePrmLogFileBaseName"     | path and file name prefix   | empty: no trace log file       |
 * | "tracePrmLogFileMaxSize"      | bytes, any                  | 4194304                        |
 * | "tracePrmLogFileMaxCount"     | 1 or more files             | 20                             |
 * | "tracePrmLogFileMaxTotalSize" | 1 or more bytes             | 83886080 (80 MiB)              |
 * | "tracePrmUdpDestinationHost"  | a literal IPv4/IPv6 address | 255.255.255.255                |
 * | "tracePrmUdpDestinationPort"  | 1024 … 49151                | 23456                          |
 * | "tracePrmActiveOutputUdp"     | boolean                     | false                          |
 *
 * "tracePrmLogFileMaxCount" bounds the trace log files of one base name
 * kept on disk, the current one included, and "tracePrmLogFileMaxTotalSize"
 * the bytes they hold together: when a new file starts, the oldest go
 * first until both bounds hold (the new file itself is never removed).
 *
 * A base name that begins with c_logsFolderPlaceholder ("{{LOGS_FOLDER}}")
 * has the station's logs folder in its place
 * (PreConfiguration::getLogsDirectoryPath(), made when missing), so that
 * one log configuration shipped beside the program serves every account:
 * "{{LOGS_FOLDER}}/trace" writes ".../internal_storage/logs/trace_<time>.log".
 * Any other base name is taken as it stands.
 */
class TRACELIB_EXPORT DTraceSettings
{
public:
    static constexpr int c_defaultDisplayTimeLimit = 86400;
    static constexpr int c_defaultDisplayNumberLimit = 1000;
    static constexpr int c_defaultLogFileMaxSize = 4194304;
    static constexpr int c_defaultLogFileMaxCount = 20;
    static constexpr qint64 c_defaultLogFileMaxTotalSize = Q_INT64_C(83886080);
    static const QString c_logsFolderPlaceholder;
    static constexpr int c_defaultUdpPort = 23456;

    //! The display levels used when a configured list names none.
    static QStringList defaultDisplayLevels();

    /*!
     * Applies the keys present in \a settings, in the order of the table.
     * Returns which of the keys that start something were present.
     */
    struct Changes
    {
        bool logFileBaseNameGiven = false;
        bool udpOutputRequested = false;
    };
    Changes apply(const QVariantMap &settings);

    //! The one-line summary that the start-up writes into the traces.
    QString summary() const;

    int displayTimeLimit = c_defaultDisplayTimeLimit;
    int displayNumberLimit = c_defaultDisplayNumberLimit;
    QStringList displayLevels = defaultDisplayLevels();
    bool standardOutputActive = true;
    QString logFileBaseName;
    int logFileMaxSize = c_defaultLogFileMaxSize;
    int logFileMaxCount = c_defaultLogFileMaxCount;
    qint64 logFileMaxTotalSize = c_defaultLogFileMaxTotalSize;
    //! Never null once apply() ran: a missing or unreadable address is the IPv4 broadcast.
    QHostAddress udpDestinationHost;
    int udpDestinationPort = c_defaultUdpPort;
};
