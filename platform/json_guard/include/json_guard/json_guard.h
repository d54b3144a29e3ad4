#pragma once

#include <json_guard/json_guard_global.h>

#include <QByteArray>
#include <QJsonDocument>

struct QJsonParseError;

namespace JsonGuard {

/*!
 * Reads the JSON document \a text as QJsonDocument::fromJson() reads it,
 * with refusals of what Qt 5.15's parser takes at a cost:
 *
 * - an object that names a member twice (names compared once their
 *   escapes are decoded): the parser never frees the value a later member
 *   of the same name replaces, so a peer repeating such documents would
 *   make the process grow without bound. Refused with
 *   QJsonParseError::IllegalValue at the offset of the second name;
 * - a raw control character (below U+0020) inside a string, which JSON
 *   writes escaped and the parser would take as it stands: IllegalValue at
 *   its own offset;
 * - nesting deeper than the parser takes (1024 levels): DeepNesting, before
 *   the parser sees it.
 *
 * A refused document is a null document, \a error (when given) saying why.
 */
JSON_GUARD_EXPORT QJsonDocument parseDocument(const QByteArray &text, QJsonParseError *error = nullptr);

} // namespace JsonGuard
