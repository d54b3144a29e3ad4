#include <plugins_management/commands/d_cmd_init_gen.h>

DCmdInitGen::DCmdInitGen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Send the init command to the tool"));
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"),
        QStringLiteral("Return TRUE if initialized, FALSE otherwise"), QVariant());
}

DCmdInitGen::DCmdInitGen(QObject *parent)
    : DCmdInitGen(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdInitGen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdInitGen>(new DCmdInitGen(parameters, parent()));
}

bool DCmdInitGen::executeTheCommand()
{
    const bool started = commandExecute();
    commandUpdateResult(QStringLiteral("doneOk"), true);
    // Nothing else would end it: without the finish, its order and clone
    // would stay registered for the instance's whole life.
    bool done = false;
    commandFinish(done);
    return started;
}
