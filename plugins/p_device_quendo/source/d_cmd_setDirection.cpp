/*
 * Sends a direction to the controller as one register write and turns the acknowledgement into a
 * result. executeTheCommand checks the parameter and passes it to writeQuendoChannel along with
 * rplWrite as the reply callback. A true return from executeTheCommand therefore means only that
 * the write was sent. The outcome is known once rplWrite has looked at the first returned value.
 */
#include "d_cmd_setDirection.h"

#include "d_quendo_register.h"
#include <utilities/logging/d_utilities_log.h>

namespace QuendoDevice {

DCmdSetDirection::DCmdSetDirection(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setDirection"), parameters, parent)
{
    setDescription(QStringLiteral("Set the direction of rotation of the screwdriver"));
    declareAParameter(QStringLiteral("direction"), QStringLiteral("ui16"),
        QStringLiteral("Direction of rotation of the screwdriver (0: Forward 1: Loosening)"),
        QString(QLatin1String("")));
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("lock done"));
}

DCmdSetDirection::DCmdSetDirection(QObject *parent)
    : DCmdSetDirection(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetDirection::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetDirection>(new DCmdSetDirection(parameters, parent()));
}

bool DCmdSetDirection::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // The declared default is the empty text: without this check a missing
    // direction would be written as text into the controller's register.
    const QVariant direction = getParameterValue(QStringLiteral("direction"));
    // The test goes through text, so 1 and "1" both pass, while an empty text, "left" and "-1"
    // leave numeric false.
    bool numeric = false;
    direction.toString().toUInt(&numeric);
    if (!numeric) {
        D_LOG(critical) << "ERROR: DCmdSetDirection: direction is missing or not a number:" << direction;
        return false;
    }
    // An id of 0 means that no write was sent; no reply would follow, so the command fails at
    // once.
    if (writeQuendoChannel(*this, "DCmdSetDirection", QStringLiteral("directionChange"), direction,
            DReplyCallback(this, &DCmdSetDirection::rplWrite))
        == 0)
        return false;
    return true;
}

bool DCmdSetDirection::rplWrite(qulonglong, const QVariantMap &reply)
{
    const auto values = reply.constFind(QStringLiteral("values"));
    if (values == reply.cend())
        return true;
    const QVariantList list = values->toList();
    // The size must be checked before first() is called, which is not allowed on an empty list.
    if (values->userType() != QMetaType::QVariantList || list.isEmpty()) {
        D_LOG(critical) << "ERROR: Direction reply values are not a list with a first value:" << *values;
        return false;
    }
    // A first value of 0 is a refusal: the command fails and doneOk is not published.
    if (list.first().toInt() == 0) {
        D_LOG(critical) << "ERROR: Direction not applied";
        return false;
    }
    commandUpdateResults({ { QStringLiteral("doneOk"), true } });
    return true;
}

} // namespace QuendoDevice
