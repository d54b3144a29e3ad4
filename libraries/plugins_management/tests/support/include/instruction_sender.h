#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

class DInstructionRunner;
class DMessenger;

namespace StationTest {

//! The replies of one instruction, and its errors, as the plug-in that sent it sees them.
struct Exchange
{
    quint64 id = 0;
    QList<QVariantMap> replies;
    QList<int> errors;
    //! A recurrent instruction runs on after its replies; it ends with an error only.
    bool recurrent = false;
    bool ended() const { return !errors.isEmpty() || (!replies.isEmpty() && !recurrent); }
};

/*!
 * A device plug-in above the element under test: its own messenger on the
 * real bus and an instruction runner that addresses that one element and
 * records every reply and error of what it sends.
 *
 * A test fixture derives from it (after QObject) to send with send() and
 * ask(), and leaves the bus in its cleanupTestCase(), before the manager
 * that carries the bus goes.
 */
class InstructionSender
{
public:
    InstructionSender();
    ~InstructionSender();

    //! Joins the bus as "Device" to address \a receiver from then on; false when the bus refused.
    bool joinBus(const QUuid &receiver);
    void leaveBus();

    //! Sends \a command to the receiver; the exchange records every reply.
    QSharedPointer<Exchange> send(
        const QString &command, const QVariantMap &parameters, bool recurrent = false, int timeout = 5000);
    //! The first reply of a one-shot instruction, or an empty map when none came.
    QVariantMap ask(const QString &command, const QVariantMap &parameters);
    //! Stops the instruction of \a exchange; the id of the stop, 0 when nothing was sent.
    qulonglong stop(const Exchange &exchange);

private:
    QUuid m_receiver;
    QObject m_context;
    QSharedPointer<DMessenger> m_messenger;
    DInstructionRunner *m_runner = nullptr;
};

} // namespace StationTest
