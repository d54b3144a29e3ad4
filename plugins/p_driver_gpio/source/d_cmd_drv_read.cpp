/*
 * Answers each request with a single read of the pin's value file and keeps no state of its own
 * between requests. The command resolves the channel name to a pin, reads the file and lets
 * DGpioFiles turn the bytes and the channel's inversion into the level it replies.
 */
#include "d_cmd_drv_read.h"

#include "d_gpio_channel.h"
#include "d_gpio_files.h"

#include <utilities/logging/d_utilities_log.h>

#include <QFile>

namespace GpioDriver {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_value = QStringLiteral("value");

} // namespace

DCmdDrvRead::DCmdDrvRead(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getValue"), parameters, parent)
{
    setDescription(QStringLiteral("Read the GPIO value"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel name"));
    declareAResult(c_value, QStringLiteral("ui16"), QStringLiteral("Return the value of the pin"));
}

DCmdDrvRead::DCmdDrvRead(QObject *parent)
    : DCmdDrvRead(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvRead::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvRead>(new DCmdDrvRead(parameters, parent()));
}

bool DCmdDrvRead::executeTheCommand()
{
    // The start result is kept and tested only after the lookup, so a channel without pin is
    // logged even when the start failed.
    const bool started = commandExecute();
    const DGpioChannel channel = DGpioChannel::lookUp(*this, getParameterValue(c_channel).toString());
    if (!channel.hasPin()) {
        D_LOG(critical) << "ERROR: Cannot read GPIO channel" << channel.name << ": it has no pin";
        return false;
    }
    if (!started)
        return false;
    QFile file(DGpioFiles::valuePath(DGpioFiles::basePath(), channel.pin));
    // Like the other failures here, this one returns before any reply is set; the cause goes to
    // the log.
    if (!file.open(QIODevice::ReadOnly)) {
        D_LOG(critical) << "ERROR: Cannot open GPIO value file" << file.fileName() << "of channel" << channel.name;
        return false;
    }
    // The bytes are passed on untrimmed; reading them as a level is left to levelFrom.
    const QByteArray content = file.readAll();
    file.close();
    return commandSetReply({ { c_value, DGpioFiles::levelFrom(content, channel.inverted) } });
}

} // namespace GpioDriver
