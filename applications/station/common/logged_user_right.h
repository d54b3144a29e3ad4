#pragma once

#include <QChar>
#include <QString>

class AccessControlManager;

namespace StationApplication {

/*!
 * Whether the user logged in to \a accessControl holds \a right (or the
 * full access "F"), for the operations that the screens offer only to such
 * users but that any QML caller can reach.
 *
 * A refusal is told twice: a warning line "[Application] <operation>
 * refused: …" in the application's log, and a "RIGHT_REFUSED" security
 * event naming the user, the right and \a operation. Without an access
 * control there is nobody to ask, and the answer is no.
 */
bool loggedUserHoldsRight(const AccessControlManager *accessControl, QChar right, const QString &operation);

} // namespace StationApplication
