#pragma once

#include <utilities/kernel/station_timings.h>

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace StationApplication {

/*!
 * The launch script of a station: a Python 3 program, delivered in a script
 * archive (a zip file with the suffix "script" holding "script.py" at its
 * root), that turns a scanned text into a sequence identifier and,
 * optionally, a serial number, variables and an automatic start.
 *
 * The script is never kept unpacked: each run unpacks it into a folder of
 * its own (a QTemporaryDir, readable by this account only, with a name
 * nobody can guess) and removes that folder afterwards, so no other account
 * can plant or replace the program the station runs.
 *
 * The program runs as "python3" with three arguments (the unpacked
 * script, the scanned text, the data file's path or empty text), through
 * DProcessRunner: never through a shell, always bounded in time. A script
 * that does not start or does not finish in time is killed and waited for.
 */
class LaunchScript
{
public:
    //! How long the program may take to start.
    static constexpr int c_defaultStartTimeoutMs = 30000;
    //! How long it may then take to finish.
    static constexpr int c_defaultFinishTimeoutMs = 30000;
    //! The two time limits of every later run, station timings that tests shorten.
    static constexpr StationTiming StartTimeoutTiming { "launchScript.start.timeout", c_defaultStartTimeoutMs };
    static constexpr StationTiming FinishTimeoutTiming { "launchScript.finish.timeout", c_defaultFinishTimeoutMs };

    static int startTimeoutMs() { return StartTimeoutTiming.ms(); }
    static int finishTimeoutMs() { return FinishTimeoutTiming.ms(); }

    /*!
     * Whether \a archivePath is a script archive from which "script.py"
     * can be unpacked into \a directory. Logs the reason of a refusal:
     * "ERROR: script file is invalid" for a missing file or a suffix other
     * than "script" (any case), "ERROR: Cannot open script file archive",
     * a missing script, or "ERROR: Failed to extract script.py".
     */
    static bool unpack(const QString &archivePath, const QString &directory);

    //! Whether the archive at \a archivePath is sound, unpacked into a throw-away private folder.
    static bool check(const QString &archivePath);

    /*!
     * Runs the script of the archive \a archivePath on \a text, with
     * \a dataFilePath (may be empty) as its third argument, and returns
     * the answer as interpret() reads it. A script that cannot be unpacked,
     * started or finished gives the execution-failed message.
     */
    static QVariantMap run(const QString &archivePath, const QString &text, const QString &dataFilePath);

    /*!
     * The result of a script that wrote \a standardOutput and
     * \a standardError: {"sequenceId", and "serialNumber", "variables",
     * "autoStart" when given} or {"errorMessage"} alone. Of a JSON answer,
     * strings stay texts and numbers become their decimal text; the
     * "variables" and "autoStart" keep objects, arrays and booleans as
     * they are, which the identifier and the serial number take as JSON
     * text; null is empty text.
     */
    static QVariantMap interpret(const QByteArray &standardOutput, const QByteArray &standardError);

    //! {"errorMessage": the translation of \a textId}.
    static QVariantMap failure(const char *textId);
};

/*!
 * Whether \a path is a file the station could run as Python: a suffix
 * "py", "pyw", "pyc", "pyo" or "script" (any case), or a first line that
 * begins with "#!" and names a python interpreter. A file that cannot be
 * read, or is empty, is not.
 */
bool isPythonScriptFile(const QString &path);

/*!
 * Installs the file \a sourcePath into \a directory under its own name
 * with every blank replaced by "_", and returns that name. A file already
 * at its installed place is not copied again. The installed copy is
 * written whole or not at all: an older file of that name stays until the
 * new one is complete. Returns empty text, with the reason logged, when
 * the copy fails.
 */
QString installScriptFile(const QString &sourcePath, const QString &directory);

} // namespace StationApplication
