#include "d_cmd_init_gpio.h"

namespace ToolGpio {

DCmdInitGpio::DCmdInitGpio(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Set initia values of a GPIO pin"));
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdInitGpio::DCmdInitGpio(QObject *parent)
    : DCmdInitGpio(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdInitGpio::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdInitGpio>(new DCmdInitGpio(parameters, parent()));
}

bool DCmdInitGpio::executeTheCommand()
{
    const bool started = commandExecute();
    commandUpdateResult(QStringLiteral("doneOk"), true);
    // With no instruction to wait for, nothing else would end it: its order
    // would stay registered for the instance's whole life.
    bool finishedNow = false;
    commandFinish(finishedNow);
    return started;
}

} // namespace ToolGpio
