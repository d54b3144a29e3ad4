#pragma once

#include <utilities/utilslib_global.h>

#include <QString>
#include <QStringList>

namespace UserText {

/*!
 * The text of the translation identifier \a id (qtTrId) with \a values in
 * its places "%1", "%2"… in one pass, so that a value holding "%2" (a file
 * name) stays as it is. A value the text has no place for follows it after
 * a blank: while the station's texts are not loaded the identifier stands
 * for its text and has no places, and no port, name or reason is lost.
 */
UTILSLIB_EXPORT QString filled(const char *id, const QStringList &values = QStringList());

} // namespace UserText
