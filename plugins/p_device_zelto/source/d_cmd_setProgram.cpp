#include "d_cmd_setProgram.h"

#include <utilities/logging/d_utilities_log.h>

namespace ZeltoDevice {

namespace {

const QString c_program = QStringLiteral("program");

} // namespace

DCmdSetProgram::DCmdSetProgram(const QVariantMap &parameters, QObject *parent)
    : DZeltoWriteCommand(QStringLiteral("program"), parameters, parent)
{
    setDescription(QStringLiteral("Set ZELTO program"));
    declareAParameter(c_program, QStringLiteral("uint"), QStringLiteral("Program 0-15"));
    declareDoneOk();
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
    const QVariant given = getParameterValue(c_program, 0);
    bool isNumber = true;
    // Read whole: a number beyond 32 bits would otherwise keep only its low
    // bits, and offer a position the caller never asked for.
    const qulonglong program = given.isValid() ? given.toULongLong(&isNumber) : 0;
    // The register would take any 16-bit word and offer no position for it.
    if (!isNumber || program > c_highestProgram) {
        D_LOG(critical) << "ERROR: ZELTO device: Expected a program from 0 to 15 but got" << given;
        return false;
    }
    return writeRegister(c_program, uint(program));
}

} // namespace ZeltoDevice
