#pragma once

#include <QString>
#include <QStringList>

namespace SysconfigMessages {

/*!
 * The translation of \a id with its placeholders filled by \a arguments in
 * order. A text without placeholders (an id the language files do not
 * know yet) keeps its arguments after a colon, so that the user still sees
 * the path or the reason.
 */
QString translated(const char *id, const QStringList &arguments = QStringList());

} // namespace SysconfigMessages
