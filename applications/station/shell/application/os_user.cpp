/*
 * Finds the effective account's name by a lookup in the user database first and starts a child
 * process only when that yields no usable name.
 */
#include <station/shell/application/os_user.h>

#include <utilities/processes/d_process_runner.h>

#include <pwd.h>
#include <unistd.h>

namespace StationApplication {

namespace {

// The query asks the system, never a command interpreter.
constexpr int c_queryTimeoutMs = 30000;

} // namespace

QString effectiveUserName()
{
    // The entry belongs to the C library and a later lookup may overwrite it, so the name is
    // copied at once.
    if (const passwd *entry = ::getpwuid(::geteuid())) {
        if (entry->pw_name && *entry->pw_name)
            return QString::fromLocal8Bit(entry->pw_name);
    }
    const DProcessResult result
        = DProcessRunner().run(QStringLiteral("id"), { QStringLiteral("-un") }, c_queryTimeoutMs);
    if (!result.succeeded())
        return QString();
    QByteArray output = result.standardOutput;
    const int zero = output.indexOf('\0');
    if (zero >= 0)
        output.truncate(zero);
    // Trimming drops the newline that id prints after the name.
    return QString::fromLocal8Bit(output).trimmed();
}

} // namespace StationApplication
