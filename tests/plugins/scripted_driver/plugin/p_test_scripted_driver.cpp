#include "p_test_scripted_driver.h"

#include "d_cmd_init_gen.h"
#include "d_cmd_scripted.h"
#include "d_utilities_versions.h"

namespace {

QString answerKey(const QString &command, const QVariant &midId)
{
    return midId.isValid() ? command + QLatin1Char('/') + QString::number(midId.toInt()) : command;
}

} // namespace

PTestScriptedDriver::PTestScriptedDriver(const QUuid &objectUuid, QObject *parent)
    : DAbstractPlugin(QUuid(QStringLiteral("{5c1d7e0a-8b2f-4e61-9a3d-2f7c6b5e4d01}")),
        QStringLiteral("Test Scripted Driver"), IPlugin::Driver,
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectUuid, parent)
{
    setProperty(QStringLiteral("typeName"), QString(), false);
}

PTestScriptedDriver::~PTestScriptedDriver() = default;

IPlugin *PTestScriptedDriver::createInstance(const QUuid &objectUuid) const
{
    return new PTestScriptedDriver(objectUuid, nullptr);
}

const char *PTestScriptedDriver::pluginSubTypeName() const
{
    return "";
}

void PTestScriptedDriver::initPluginCommands()
{
    initAbstractCommands();
    const QList<QPair<QString, QString>> names {
        { QStringLiteral("connect"), QStringLiteral("disconnect") },
        { QStringLiteral("sendMid"), QString() },
        { QStringLiteral("subscribe"), QStringLiteral("unsubscribe") },
        { QStringLiteral("read"), QString() },
        { QStringLiteral("write"), QString() },
        { QStringLiteral("listen"), QStringLiteral("stopListening") },
        { QStringLiteral("deviceInformation"), QString() },
    };
    for (const auto &name : names)
        declareInstructionCommand(new DCmdScripted(name.first, name.second, QVariantMap(), this));
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

void PTestScriptedDriver::setAnswer(const QString &command, const QVariant &midId, const QVariantMap &answer)
{
    m_answers.insert(answerKey(command, midId), answer);
}

void PTestScriptedDriver::clearAnswers()
{
    m_answers.clear();
}

QVariantMap PTestScriptedDriver::answerFor(const QString &command, const QVariantMap &parameters) const
{
    // An Open Protocol instruction names its message, a Modbus one its register.
    for (const char *key : { "mid_id", "register" }) {
        const QVariant selector = parameters.value(QLatin1String(key));
        if (selector.isValid() && m_answers.contains(answerKey(command, selector)))
            return m_answers.value(answerKey(command, selector));
    }
    return m_answers.value(command);
}

void PTestScriptedDriver::record(const QString &command, const QVariantMap &parameters, int replyTimeout)
{
    emit sigRecorded(command, parameters, replyTimeout);
}

void PTestScriptedDriver::orderOpened(DCmdScripted *command)
{
    m_open.append(command);
}

void PTestScriptedDriver::orderClosed(DCmdScripted *command)
{
    m_open.removeAll(command);
    m_open.removeAll(nullptr);
}

int PTestScriptedDriver::forEachOpen(const QString &command, const std::function<void(DCmdScripted *)> &action) const
{
    int reached = 0;
    for (const QPointer<DCmdScripted> &open : m_open) {
        if (open && open->commandName() == command) {
            if (action)
                action(open);
            ++reached;
        }
    }
    return reached;
}

int PTestScriptedDriver::push(const QString &command, const QVariantMap &reply)
{
    return forEachOpen(command, [&reply](DCmdScripted *open) { open->reply(reply); });
}

int PTestScriptedDriver::repeat(const QString &command)
{
    return forEachOpen(command, [](DCmdScripted *open) { open->repeatLastReply(); });
}

int PTestScriptedDriver::abort(const QString &command)
{
    // Ending an order takes it off the open list: walk a copy.
    QList<QPointer<DCmdScripted>> ending;
    forEachOpen(command, [&ending](DCmdScripted *open) { ending.append(open); });
    for (const QPointer<DCmdScripted> &open : qAsConst(ending)) {
        if (open)
            open->abort();
    }
    return ending.size();
}

int PTestScriptedDriver::openOrders(const QString &command) const
{
    return forEachOpen(command, {});
}

void PTestScriptedDriver::setLinkUp(bool up)
{
    // The base keeps its connection state behind a private slot, which its
    // local worker reaches; this driver has no worker, so it calls it by name.
    QMetaObject::invokeMethod(this, "sltPluginConnexionChanged", Qt::DirectConnection, Q_ARG(bool, up));
}
