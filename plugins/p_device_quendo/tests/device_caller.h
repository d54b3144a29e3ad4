#pragma once

#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QUuid>
#include <QVariantMap>

namespace QuendoTest {

//! The replies and errors of one instruction, as the element above the device sees them.
struct Exchange
{
    quint64 id = 0;
    bool recurrent = false;
    QList<QVariantMap> replies;
    QList<int> errors;

    //! A one-shot instruction ends with its first reply; any instruction with an error.
    bool ended() const { return !errors.isEmpty() || (!recurrent && !replies.isEmpty()); }
    QVariantMap last() const { return replies.isEmpty() ? QVariantMap() : replies.last(); }
};

/*!
 * Plays the tool above a device: its own messenger on the real bus and an
 * instruction runner, recording every reply of every instruction it sends.
 */
class DeviceCaller
{
public:
    DeviceCaller();

    //! Connects to the plug-in manager the bus relays through; false when it cannot.
    bool connectToBus();

    QSharedPointer<Exchange> send(const QUuid &destination, const QString &command, const QVariantMap &parameters,
        bool recurrent = false, int timeoutMs = 5000);
    //! The last reply of a one-shot instruction once it ended, an empty map without one.
    QVariantMap ask(
        const QUuid &destination, const QString &command, const QVariantMap &parameters = {}, int timeoutMs = 5000);
    void stop(const QSharedPointer<Exchange> &exchange);

private:
    QObject m_context;
    QSharedPointer<DMessenger> m_messenger;
    DInstructionRunner *m_runner = nullptr;
};

} // namespace QuendoTest
