#include "test_plugin_commands.h"

namespace STATION_PLUGIN_NAMESPACE {

TestReadCommand::TestReadCommand(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("read"), parameters, parent)
{
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Success"));
    declareAResult(QStringLiteral("value"), QStringLiteral("int"), QStringLiteral("The value"));
}

QSharedPointer<ICommand> TestReadCommand::clone(const QVariantMap &parameters)
{
    return QSharedPointer<TestReadCommand>(new TestReadCommand(parameters, parent()));
}

bool TestReadCommand::executeTheCommand()
{
    commandExecute();
    commandUpdateResults({ { QStringLiteral("doneOk"), true }, { QStringLiteral("value"), 5 } });
    bool done = false;
    return commandFinish(done);
}

TestFailCommand::TestFailCommand(QObject *parent)
    : DAbstractCommand(QStringLiteral("fail"), {}, parent)
{
}

QSharedPointer<ICommand> TestFailCommand::clone(const QVariantMap &parameters)
{
    Q_UNUSED(parameters)
    return {};
}

TestMuteCommand::TestMuteCommand(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("mute"), parameters, parent)
{
}

QSharedPointer<ICommand> TestMuteCommand::clone(const QVariantMap &parameters)
{
    return QSharedPointer<TestMuteCommand>(new TestMuteCommand(parameters, parent()));
}

bool TestMuteCommand::executeTheCommand()
{
    return commandExecute();
}

} // namespace STATION_PLUGIN_NAMESPACE
