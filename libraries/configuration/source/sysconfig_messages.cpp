/*
 * Looks up a translation and fills in its arguments; qtTrId() returns the id itself when no
 * translation is found, and the arguments are then appended after a colon.
 */
#include "sysconfig_messages.h"

#include <QRegularExpression>

namespace SysconfigMessages {

QString translated(const char *id, const QStringList &arguments)
{
    QString text = qtTrId(id);
    if (arguments.isEmpty())
        return text;
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    if (!text.contains(placeholder))
        return text + QStringLiteral(": ") + arguments.join(QStringLiteral(", "));
    // Each arg() call replaces the lowest-numbered placeholder left, so the first argument goes to
    // %1, the next to %2.
    for (const QString &argument : arguments)
        text = text.arg(argument);
    return text;
}

} // namespace SysconfigMessages
