/*
 * Sends one frame to the worker's "write" and lets its answer stand as the result. No reply
 * callback is given because the worker answers under "cmd_success", the name declared here.
 */
#include "d_cmd_drv_write_data.h"

namespace SerialDriver {

namespace {
const QString c_frame = QStringLiteral("frame");
const QString c_timeout = QStringLiteral("timeout");
const int c_defaultTimeout = 2000;
} // namespace

DCmdDrvWriteData::DCmdDrvWriteData(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("write"), parameters, parent)
{
    setDescription(QStringLiteral("Write data to serial port"));
    declareAParameter(c_frame, QStringLiteral("byAr"), QStringLiteral("Frame to send"));
    declareAParameter(c_timeout, QStringLiteral("uint"), QStringLiteral("Timeout for writing data"), c_defaultTimeout);
    declareAResult(QStringLiteral("cmd_success"), QStringLiteral("bool"),
        QStringLiteral("Return true if bytes were sent successfully"));
}

DCmdDrvWriteData::DCmdDrvWriteData(QObject *parent)
    : DCmdDrvWriteData(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvWriteData::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvWriteData>(new DCmdDrvWriteData(parameters, parent()));
}

bool DCmdDrvWriteData::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // A value that does not convert becomes 0, which the worker takes as a given timeout and does
    // not replace with its own default.
    const uint timeout = getParameterValue(c_timeout).toUInt();
    const QByteArray frame = getParameterValue(c_frame).toByteArray();
    // The same time bounds the worker's wait for the bytes and this instruction: 2000 ms for both
    // by default.
    return addInstruction(QString(), QStringLiteral("write"),
               { { c_frame, frame }, { c_timeout, timeout } }, int(timeout))
        != 0;
}

} // namespace SerialDriver
