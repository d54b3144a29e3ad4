/*
 * Turns a blink request into one instruction for the worker and writes no pin file itself. The
 * channel is resolved to the path of its value file, and that path names the output in both the
 * start and the stop instruction. The reply tells that the instruction was handed over, not that
 * the output has begun or ceased to blink.
 */
#include "d_cmd_drv_setBlink.h"

#include "d_cmd_drv_set_values.h"
#include "d_gpio_channel.h"
#include "d_gpio_files.h"

#include <utilities/logging/d_utilities_log.h>

namespace GpioDriver {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_dutyCycle = QStringLiteral("dutyCycle");
const QString c_interval = QStringLiteral("interval");
const QString c_values = QStringLiteral("values");
const int c_workerTimeout = 2000;

} // namespace

DCmdDrvSetBlink::DCmdDrvSetBlink(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setBlink"), parameters, parent)
{
    const QString levelText = QStringLiteral("Value of the pin: 1=high, 0=low");
    setDescription(QStringLiteral("Set output pin value"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Pin name"), QString());
    declareAParameter(c_interval, QStringLiteral("int"), levelText, QString());
    declareAParameter(c_dutyCycle, QStringLiteral("int"), levelText, QString());
    declareAParameter(c_values, QStringLiteral("int"), levelText, QString());
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Job Done"), false);
}

DCmdDrvSetBlink::DCmdDrvSetBlink(QObject *parent)
    : DCmdDrvSetBlink(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvSetBlink::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvSetBlink>(new DCmdDrvSetBlink(parameters, parent()));
}

bool DCmdDrvSetBlink::executeTheCommand()
{
    const bool started = commandExecute();
    const QString name = getParameterValue(c_channel).toString();
    // An empty name is refused before the lookup, so the log tells a missing parameter from a
    // channel that has no pin.
    if (name.isEmpty()) {
        D_LOG(critical) << "Error: Error: channel name is empty";
        return false;
    }
    const DGpioChannel channel = DGpioChannel::lookUp(*this, name);
    if (!channel.hasPin()) {
        D_LOG(critical) << "Error: could not find gpio channel name" << name;
        return false;
    }
    if (!started)
        return started;

    // Built once for both branches: a stop has to carry the same path as the start it is meant to
    // end.
    const QString path = DGpioFiles::valuePath(DGpioFiles::basePath(), channel.pin);
    quint64 sent = 0;
    // Uses the same reading of "values" as the "setValues" command, so 1, true and "1" start a
    // blink, while 0, "false" and an absent value stop it.
    if (DCmdDrvSetValues::levelOf(getParameterValue(c_values))) {
        // toInt gives 0 for text that is not a whole number, and the numbers go to the worker
        // without a range check here.
        sent = addInstruction(QString(), QStringLiteral("gpio_start_blink"),
                              { { c_channel, path },
                                { c_interval, getParameterValue(c_interval).toInt() },
                                { c_dutyCycle, getParameterValue(c_dutyCycle).toInt() } },
                              c_workerTimeout);
    } else {
        sent = addInstruction(QString(), QStringLiteral("gpio_stop_blink"), { { c_channel, path } }, c_workerTimeout);
    }
    // An id of 0 is treated as an instruction that was not taken: the command fails and sets no
    // reply.
    if (sent == 0)
        return false;
    return commandSetReply({ { QStringLiteral("doneOk"), true } });
}

} // namespace GpioDriver
