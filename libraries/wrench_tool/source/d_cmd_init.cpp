/*
 * Completes a run within the one call: start, "doneOk" true, finish. The shorter constructors
 * delegate to the one that takes a description, which is stored so that clones declare the same
 * text.
 */
#include <wrench_tool/d_cmd_init.h>

namespace WrenchTool {

QString DCmdInit::defaultDescription()
{
    return QStringLiteral("Set initia values of a GPIO pin");
}

DCmdInit::DCmdInit(const QVariantMap &parameters, const QString &description, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
    , m_description(description)
{
    setDescription(m_description);
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdInit::DCmdInit(const QVariantMap &parameters, QObject *parent)
    : DCmdInit(parameters, defaultDescription(), parent)
{
}

DCmdInit::DCmdInit(QObject *parent)
    : DCmdInit(QVariantMap(), parent)
{
}

DCmdInit::~DCmdInit() = default;

bool DCmdInit::executeTheCommand()
{
    // The outcome of the start is kept for the return value only: the answer and the finish follow
    // in either case.
    const bool started = commandExecute();
    commandUpdateResult(QStringLiteral("doneOk"), true);
    // Nothing else would end it: its order would stay registered for the instance's whole life.
    bool done = false;
    commandFinish(done);
    return started;
}

QSharedPointer<ICommand> DCmdInit::clone(const QVariantMap &parameters)
{
    // Leaving m_description out would pick the constructor that falls back to the default text.
    return QSharedPointer<DCmdInit>(new DCmdInit(parameters, m_description, parent()));
}

} // namespace WrenchTool
