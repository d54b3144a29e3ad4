#include <plugins_management/commands/d_order.h>

#include <plugins_management/commands/d_abstract_command.h>

#include <utilities/kernel/d_id_builder.h>
#include <plugins_management/bus/d_messenger.h>
#include <utilities/d_utilities.h>
#include <utilities/ui/user_text.h>

#include <QMetaMethod>
#include <QPointer>
#include <QThread>
#include <QVector>
#include <QStringBuilder>

#include <utility>

namespace {

const QString c_errDetailsKey = QStringLiteral("errDetails");

// The plug-in base drops a finished order in this slot; any parent that
// offers it (the plug-in base, or a stand-in for it) is wired the same way.
const char c_pluginOrderFinishedSlot[] = "sltOrderFinished(qulonglong,bool)";

//! The command's own order id, else a new one; 0 without a command.
quint64 initialOrderId(const QSharedPointer<ICommand> &command)
{
    if (!command)
        return 0;
    const quint64 id = command->getParameterOrderId();
    return id != 0 ? id : DIdBuilder::getInstance()->getId64();
}

//! "id(commandName)"; none without a command.
QString orderNameSuffix(quint64 orderId, const QSharedPointer<ICommand> &command)
{
    if (!command)
        return QString();
    return QString::number(orderId) % QLatin1Char('(') % command->commandName() % QLatin1Char(')');
}

// Every order is joined to its plug-in: the slot is looked up by name once
// per plug-in class and thread, and joined by its index, which skips the
// checks of a connection by name or by QMetaMethod.
void connectToPlugin(DOrder *order, QObject *plugin)
{
    static const int signalIndex = DOrder::staticMetaObject.indexOfSignal("sigOrderFinished(qulonglong,bool)");
    thread_local const QMetaObject *lastClass = nullptr;
    thread_local int lastSlot = -1;
    const QMetaObject *pluginClass = plugin->metaObject();
    if (pluginClass != lastClass) {
        lastSlot = pluginClass->indexOfSlot(c_pluginOrderFinishedSlot);
        lastClass = pluginClass;
    }
    if (lastSlot >= 0 && signalIndex >= 0)
        QMetaObject::connect(order, signalIndex, plugin, lastSlot);
}

/*!
 * The special commands of the live orders of one endpoint, declared once
 * on its messenger and handed on to every order alive when one comes.
 *
 * Declaring the codes for every order, and dropping them again as it goes,
 * cost more than most orders' own work. A child of the messenger, on its
 * thread: found again among the messenger's few children.
 */
class DOrderSpecialCommands : public QObject
{
public:
    //! The messenger's table, made with its first order; none for an order on another thread.
    static DOrderSpecialCommands *of(DMessenger *messenger, bool make)
    {
        for (QObject *child : messenger->children()) {
            if (auto *table = dynamic_cast<DOrderSpecialCommands *>(child))
                return table;
        }
        if (!make || messenger->thread() != QThread::currentThread())
            return nullptr;
        return new DOrderSpecialCommands(messenger);
    }

    void add(DOrder *order) { m_orders.append(order); }
    void remove(DOrder *order) { m_orders.removeOne(order); }

private:
    explicit DOrderSpecialCommands(DMessenger *messenger)
        : QObject(messenger)
        , m_messenger(messenger)
    {
        for (const QString &code : DOrder::specialCommandCodes())
            messenger->declareCommand(code, DMessenger::CommandHandler(this, &DOrderSpecialCommands::run));
    }

    void run(const QUuid &src, const QString &code, const QVariantMap &data)
    {
        // Nobody listens while no order is alive: said as the messenger says
        // it of a code that has no handler at all.
        if (m_orders.isEmpty()) {
            if (m_messenger->commandHandlerCount(code) == 1)
                D_OBJECT_LOG(critical, m_messenger) << "WARNING: unmanaged command code :" << code << "from" << src
                                << "with data :" << convVariantMapToString(data);
            return;
        }
        // The latest order first, as the messenger runs its own handlers;
        // guarded, since an order may end another one while it runs.
        QVector<QPointer<DOrder>> orders;
        orders.reserve(m_orders.size());
        for (auto it = m_orders.crbegin(); it != m_orders.crend(); ++it)
            orders.append(*it);
        for (const QPointer<DOrder> &order : qAsConst(orders)) {
            if (order)
                order->runSpecialCommand(src, code, data);
        }
    }

    DMessenger *m_messenger;
    QVector<DOrder *> m_orders;
};

} // namespace

QSharedPointer<DOrder> DOrder::createAndInitOrder(quint64 msgId, const QUuid &src,
                                                  const QSharedPointer<ICommand> &command, int replyTimeout,
                                                  QObject *parent, const QSharedPointer<DMessenger> &messenger)
{
    if (!command || !parent || !messenger) {
        QVariantMap error { { QStringLiteral("senderId"), src } };
        if (command)
            error.insert(QStringLiteral("commandName"), command->commandName());
        error.insert(c_errDetailsKey, QStringLiteral("Invalid Order initialization parameters"));
        if (messenger)
            messenger->sendAnError(msgId, IMessenger::CeGeneralError, error);
        else
            D_STATIC_LOG(critical) << "ERROR: Failure to get the messenger pointer when create order in the msgId ="
                                   << msgId;
        return {};
    }

    auto *order = new DOrder(msgId, src, command, replyTimeout, parent, messenger);
    connectToPlugin(order, parent);
    messenger->sendAnInstructionAcknowledge(msgId, src, order->m_orderId, order->stopCommandName());

    // The plug-in drops its reference from a slot called by the order's own
    // signal, and its parent may delete it first at shutdown: deleting later,
    // and only while it still exists, covers both.
    const QPointer<DOrder> guard(order);
    return QSharedPointer<DOrder>(order, [guard](DOrder *) {
        if (guard)
            guard->deleteLater();
    });
}

DOrder::DOrder(quint64 msgId, const QUuid &src, const QSharedPointer<ICommand> &command, int replyTimeout,
               QObject *parent, const QSharedPointer<DMessenger> &messenger)
    : DOrder(initialOrderId(command), msgId, src, command, replyTimeout, parent, messenger)
{
}

// Named with its id from the start: a rename would rename its timer too.
DOrder::DOrder(quint64 orderId, quint64 msgId, const QUuid &src, const QSharedPointer<ICommand> &command,
               int replyTimeout, QObject *parent, const QSharedPointer<DMessenger> &messenger)
    : DObject(QStringLiteral("DOrder"), orderNameSuffix(orderId, command), parent)
    , m_orderId(orderId)
    , m_instructionMessageId(msgId)
    , m_src(src)
    , m_command(command)
    , m_keepAliveInterval(static_cast<int>(replyTimeout * 0.8))
    , m_messenger(messenger)
    // A coarse timer may fire 5 % early: a step's "running" would then come
    // some 360 ms before the 0.8 of its sender's time-out that it stands for.
    , m_replyTimer(m_keepAliveInterval, Qt::PreciseTimer)
{
    if (!m_command) {
        D_LOG(critical) << "ERROR: No command given";
        return;
    }
    m_command->linkWithItsOrder(this);

    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to allocate the messenger pointer";
        return;
    }
    // Errors on the bus concern their senders, and an acknowledged Reply
    // ends nothing: only the command's finish ends an order. An order does
    // not listen to its messenger's errors and acknowledgements, which
    // would wake every live order of the instance for each of them.
    if (auto *table = DOrderSpecialCommands::of(m_messenger.data(), true)) {
        table->add(this);
        return;
    }
    for (const QString &code : specialCommandCodes())
        m_messenger->declareCommand(code, DMessenger::CommandHandler(this, &DOrder::runSpecialCommand));
}

// A gone order leaves the table of special commands (the messenger drops
// the handlers of one declared on its own), so a special command arriving
// later reaches only live orders.
DOrder::~DOrder()
{
    if (m_messenger) {
        if (auto *table = DOrderSpecialCommands::of(m_messenger.data(), false))
            table->remove(this);
    }
}

QStringList DOrder::specialCommandCodes()
{
    // Made once: every order declares them.
    static const QStringList codes { QStringLiteral("skipStep"), QStringLiteral("skipAction"),
                                     QStringLiteral("stopAction"), QStringLiteral("userInput"),
                                     QStringLiteral("rework"), QStringLiteral("UpdateSequenceParameters") };
    return codes;
}

QVariantMap DOrder::missingCommandError() const
{
    return { { c_errDetailsKey, QStringLiteral("No command defined in this order") } };
}

void DOrder::executeTheOrder(quint64 msgId, const QString &name)
{
    if (!m_command) {
        QVariantMap error = missingCommandError();
        error.insert(QStringLiteral("orderId"), m_orderId);
        error.insert(QStringLiteral("commandName"), name);
        sendAnError(msgId, IMessenger::CeGeneralError, error);
        return;
    }
    if (name == m_command->commandName()) {
        startKeepAliveTimer();
        m_holdingResults = true;
        const bool started = m_command->executeTheCommand();
        m_holdingResults = false;
        if (!started) {
            endRefused();
            return;
        }
        m_stopped = false;
        sendTheHeldResults();
        return;
    }
    const QString stopName = m_command->stopCommandName();
    if (!stopName.isEmpty() && name == stopName) {
        if (m_messenger)
            m_messenger->sendAnInstructionAcknowledge(msgId, m_src, m_orderId, QString());
        else
            D_LOG(critical) << "ERROR: Failure to get the messenger pointer of the orderId =" << m_orderId;
        // Only an order whose command ended well on its own, with its last
        // Reply out, still waits for its stop; one stopped before has ended
        // already and must not be reported finished a second time.
        const bool awaitingStop = m_commandFinished && !m_stopped;
        m_stopped = true;
        m_results.insert(QStringLiteral("commandStopped"), true);
        if (awaitingStop) {
            stopTheCommand(true, true);
            return;
        }
        bool done = false;
        m_command->finishTheCommand(done);
        return;
    }
    sendAnError(msgId, IMessenger::CeGeneralError,
                { { QStringLiteral("orderId"), m_orderId },
                  { QStringLiteral("commandName"), name },
                  { c_errDetailsKey, QStringLiteral("Unknown command name") } });
}

bool DOrder::setResults(const QVariantMap &results)
{
    const bool emptyAgain = results.isEmpty() && m_results.isEmpty();
    if (!emptyAgain && results == m_results)
        return true;
    m_results = results;
    const bool sent = sendTheResults(false);
    // An empty set is an answer too: once it went out, the end of a one-shot
    // command must not send it again, or its sender would hear it twice.
    if (m_command && !m_command->isRecurrent())
        m_resultsSent = true;
    return sent;
}

bool DOrder::sendTheResults(bool keepAlive)
{
    if (keepAlive) {
        if (!m_keepAliveCallback.isEmpty())
            m_results = m_keepAliveCallback();
        else if (m_results.isEmpty())
            return true;
    }
    // What a command answers while it starts goes out once it has started,
    // or, when it refuses to, makes the last Reply that tells so.
    if (m_holdingResults) {
        m_heldResults.append({ m_results, keepAlive });
        return true;
    }
    return deliverTheResults(keepAlive);
}

bool DOrder::deliverTheResults(bool keepAlive)
{
    bool sent = false;
    if (m_messenger) {
        m_lastMessageId = m_messenger->sendAnOrderReply(m_src, m_orderId, m_results);
        sent = m_lastMessageId != 0;
    } else {
        D_LOG(critical) << "ERROR: Failure to get the messenger pointer of the orderId =" << m_orderId;
    }

    if (!m_command) {
        D_LOG(critical) << "ERROR: Failure to get the command pointer of the orderId =" << m_orderId;
    } else if (m_command->isRecurrent()) {
        if (!m_stopped)
            startKeepAliveTimer();
    } else if (sent && !keepAlive) {
        m_replyTimer.stop();
    }
    return sent;
}

void DOrder::startKeepAliveTimer()
{
    // A sender that allows no time at all has no time-out to keep from
    // expiring; a zero interval would send a keep-alive at every turn of the
    // event loop, for as long as a recurrent order runs.
    if (m_keepAliveInterval > 0)
        m_replyTimer.start(this);
}

void DOrder::sendTheHeldResults()
{
    // Each held reply goes out in turn; the last one is m_results again.
    const QList<HeldReply> held = std::exchange(m_heldResults, {});
    for (const HeldReply &reply : held) {
        m_results = reply.results;
        deliverTheResults(reply.keepAlive);
    }
}

void DOrder::endRefused()
{
    const QString name = m_command->commandName();
    D_LOG(critical) << "ERROR: The command" << name << "of the orderId =" << m_orderId
                    << "refused to start: the order ends with doneOk false";
    // Finishing stops whatever the command sent before it gave up and hands
    // over the results it set; they make the last Reply, sent just below.
    // The command's own report of its finish comes later and finds the
    // order ended.
    m_refused = true;
    m_holdingResults = true;
    bool done = false;
    m_command->finishTheCommand(done);
    m_holdingResults = false;
    m_heldResults.clear();

    m_results.insert(QStringLiteral("doneOk"), false);
    // The operator reads the command's own reason, when it gave one, in the
    // station's language: the command's name is for the log line above.
    QString refusal;
    if (const auto *command = dynamic_cast<const DAbstractCommand *>(m_command.data()))
        refusal = command->failureDetails();
    if (refusal.isEmpty())
        //% "The command \"%1\" refused to start"
        refusal = UserText::filled(QT_TRID_NOOP("DOrder_Command_refused_to_start"), { name });
    m_results.insert(c_errDetailsKey, refusal);
    if (m_command->isRecurrent())
        m_results.insert(QStringLiteral("orderFinished"), QVariant::fromValue<qulonglong>(m_orderId));
    m_resultsSent = true;
    m_commandFinished = true;
    if (m_messenger)
        m_lastMessageId = m_messenger->sendAnOrderReply(m_src, m_orderId, m_results);
    else
        D_LOG(critical) << "ERROR: Failure to get the messenger pointer of the orderId =" << m_orderId;
    // Nothing is left to keep alive, nor a stop to wait for.
    m_replyTimer.stop();
    // The plug-in may release the order from the connected slot.
    emit sigOrderFinished(m_orderId, false);
}

void DOrder::setKeepAliveCallBack(const DKeepAliveCallback &callback)
{
    m_keepAliveCallback = callback;
}

void DOrder::sltCommandFinished(bool doneOk)
{
    // A command that refused to start has had its last Reply and its end.
    if (m_refused)
        return;
    if (m_command && m_command->isRecurrent())
        m_results.insert(QStringLiteral("orderFinished"), QVariant::fromValue<qulonglong>(m_orderId));
    // The results that the command set while it stopped replace those that
    // held the flag, yet its sender lets go of the order, and of the
    // instance running it, only on the flag in the last reply.
    if (m_stopped)
        m_results.insert(QStringLiteral("commandStopped"), true);
    else if ((m_endedUndone || !doneOk) && m_command && m_command->isRecurrent())
        m_results.insert(QStringLiteral("doneOk"), false);
    if (!m_resultsSent) {
        m_resultsSent = true;
        sendTheResults(false);
    }
    m_replyTimer.stop();
    m_commandFinished = true;
    stopTheCommand(doneOk, true);
}

void DOrder::stopTheCommand(bool doneOk, bool commandFinished)
{
    if (!m_command) {
        QVariantMap error = missingCommandError();
        error.insert(QStringLiteral("commandName"), commandName());
        sendAnError(0, IMessenger::CeGeneralError, error);
        return;
    }
    if (!commandFinished)
        return;
    if (doneOk && !m_command->stopCommandName().isEmpty() && !m_stopped)
        return;
    // The plug-in may release the order from the connected slot.
    emit sigOrderFinished(m_orderId, doneOk);
}

QString DOrder::commandName() const
{
    if (!m_command) {
        sendAnError(0, IMessenger::CeGeneralError, missingCommandError());
        return {};
    }
    return m_command->commandName();
}

QString DOrder::stopCommandName() const
{
    if (!m_command) {
        sendAnError(0, IMessenger::CeGeneralError, missingCommandError());
        return {};
    }
    return m_command->stopCommandName();
}

void DOrder::sendAnError(quint64 msgId, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData) const
{
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to get the messenger pointer of the orderId =" << m_orderId;
        return;
    }
    QVariantMap data = errorData;
    data.insert(QStringLiteral("senderId"), m_src);
    m_messenger->sendAnError(msgId, errorCode, data);
}

bool DOrder::diffuseData(diffusionDestination destination, const QString &code, const QVariantMap &data)
{
    QUuid target;
    switch (destination) {
    case reportDestination:
        target = C_busReportId;
        break;
    case displayDestination:
        target = C_busDisplayId;
        break;
    case sequencerDestination:
        target = C_busSequencerId;
        break;
    }
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to get the messenger pointer of the orderId =" << m_orderId;
        return false;
    }
    m_lastMessageId = m_messenger->diffuseData(target, code, data);
    return m_lastMessageId != 0;
}

bool DOrder::sendToReport(const QString &code, const QVariantMap &data)
{
    return diffuseData(reportDestination, code, data);
}

bool DOrder::sendToDisplay(const QString &code, const QVariantMap &data)
{
    return diffuseData(displayDestination, code, data);
}

bool DOrder::sendToSequencer(const QString &code, const QVariantMap &data)
{
    return diffuseData(sequencerDestination, code, data);
}

void DOrder::runSpecialCommand(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (m_command)
        emit sigRunSpecialCommand(src, code, data);
}

void DOrder::timerEvent(QTimerEvent *event)
{
    if (m_replyTimer.takeTimeout(event))
        sltReplyTimeoutOccurred();
    else
        DObject::timerEvent(event);
}

void DOrder::sltReplyTimeoutOccurred()
{
    sendTheResults(true);
}
