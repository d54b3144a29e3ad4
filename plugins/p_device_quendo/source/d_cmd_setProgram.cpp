/*
 * Writes the requested program number to the controller and publishes whether it was acknowledged.
 * executeTheCommand only starts the exchange, and rplWrite finishes it when the reply arrives. A
 * malformed reply makes rplWrite fail without a result, whereas a well-formed refusal is published
 * as doneOk false.
 */
#include "d_cmd_setProgram.h"

#include "d_quendo_register.h"
#include <utilities/logging/d_utilities_log.h>

namespace QuendoDevice {

DCmdSetProgram::DCmdSetProgram(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setProgram"), parameters, parent)
{
    setDescription(QStringLiteral("Set the tightening program by its number"));
    declareAParameter(QStringLiteral("program"), QStringLiteral("ui16"), QStringLiteral("Program number"));
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("lock done"));
}

DCmdSetProgram::DCmdSetProgram(QObject *parent)
    : DCmdSetProgram(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetProgram::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetProgram>(new DCmdSetProgram(parameters, parent()));
}

bool DCmdSetProgram::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // The program goes as the caller gave it: the controller, not the
    // station, knows which programs exist.
    if (writeQuendoChannel(*this, "DCmdSetProgram", QStringLiteral("presetChange"),
            getParameterValue(QStringLiteral("program")), DReplyCallback(this, &DCmdSetProgram::rplWrite))
        == 0)
        return false;
    return true;
}

bool DCmdSetProgram::rplWrite(qulonglong, const QVariantMap &reply)
{
    const auto values = reply.constFind(QStringLiteral("values"));
    // The three checks run from the outside in: the entry exists, it is a list, and the list has a
    // first value. Each has its own log text, so the log shows which part of the reply was wrong.
    if (values == reply.cend()) {
        D_LOG(critical) << "ERROR: Reply data is not in the correct format";
        return false;
    }
    if (values->userType() != QMetaType::QVariantList) {
        D_LOG(critical) << "ERROR: Values list in reply data is not in the correct format";
        return false;
    }
    const QVariantList list = values->toList();
    if (list.isEmpty()) {
        D_LOG(critical) << "ERROR: Reply Values list is empty";
        return false;
    }
    // A first value of 1 gives doneOk true and 0 gives false; the handler's own return value is
    // that of commandUpdateResults.
    return commandUpdateResults({ { QStringLiteral("doneOk"), list.first().toBool() } });
}

} // namespace QuendoDevice
