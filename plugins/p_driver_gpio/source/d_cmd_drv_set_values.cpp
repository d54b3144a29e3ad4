/*
 * Sets an output through the worker and replies once the worker has answered. The command resolves
 * the channel, turns "values" into a level and sends both with receiveWritten as the callback,
 * which passes the worker's "doneOk" on as the reply. When nothing can be sent for want of a pin
 * or an instruction id, the command replies false itself.
 */
#include "d_cmd_drv_set_values.h"

#include "d_gpio_channel.h"
#include "d_gpio_files.h"

#include <utilities/logging/d_utilities_log.h>

namespace GpioDriver {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_values = QStringLiteral("values");
const int c_workerTimeout = 2000;

} // namespace

DCmdDrvSetValues::DCmdDrvSetValues(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setValues"), parameters, parent)
{
    setDescription(QStringLiteral("Set output pin value"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Pin name"), QString());
    declareAParameter(c_values, QStringLiteral("int"), QStringLiteral("Value of the pin: 1=high, 0=low"), QString());
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Done ok"), false);
}

DCmdDrvSetValues::DCmdDrvSetValues(QObject *parent)
    : DCmdDrvSetValues(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvSetValues::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvSetValues>(new DCmdDrvSetValues(parameters, parent()));
}

// Text is handled apart from numbers so that words work too: " False " and "0" are low, while
// other text that is not blank, such as "high", is high.
bool DCmdDrvSetValues::levelOf(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        return !text.isEmpty() && text != QLatin1String("0") && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
    default:
        break;
    }
    // Other types count as high when they convert to a number other than zero, so 1, -1 and 0.5
    // are high. An invalid value or a map does not convert and reads as low.
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    return isNumber && number != 0.0;
}

bool DCmdDrvSetValues::executeTheCommand()
{
    const bool started = commandExecute();
    const DGpioChannel channel = DGpioChannel::lookUp(*this, getParameterValue(c_channel).toString());
    if (!channel.hasPin()) {
        // Nothing is written for a pin that is not known.
        D_LOG(critical) << "ERROR: Cannot set GPIO channel" << channel.name << ": it has no pin";
        commandSetReply({ { c_doneOk, false } });
        return false;
    }
    if (!started)
        return false;
    // The worker gets the path of the value file under "channel", not the channel's name.
    const QVariantMap input { { c_channel, DGpioFiles::valuePath(DGpioFiles::basePath(), channel.pin) },
                              { QStringLiteral("value"), levelOf(getParameterValue(c_values)) } };
    const quint64 id = addInstruction(QString(), QStringLiteral("gpio_set_value"), input, c_workerTimeout,
                                      DReplyCallback(this, &DCmdDrvSetValues::receiveWritten));
    // No instruction means no callback, so the negative reply has to be set here.
    if (id == 0) {
        commandSetReply({ { c_doneOk, false } });
        return false;
    }
    // True only says that the instruction is on its way; "doneOk" follows in receiveWritten.
    return true;
}

// A worker reply without "doneOk" counts as false, so a write is reported as done only when the
// worker says so.
bool DCmdDrvSetValues::receiveWritten(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    return commandSetReply({ { c_doneOk, reply.value(c_doneOk, false).toBool() } });
}

} // namespace GpioDriver
