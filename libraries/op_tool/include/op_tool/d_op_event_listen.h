#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <op_tool/op_tool_global.h>

#include <QList>
#include <QVariant>
#include <QVariantMap>

namespace OpTool {

/*!
 * The base of a tool's result listening ("startListening", stopped by
 * "stopListening") on an Open Protocol controller device: it declares the
 * subscription parameters and the "eventData" result, opens one listening
 * of the device ("listenEventsData") per spindle it is asked for, and hands
 * the data fields of every reply to takeResult().
 *
 * The order ends when it is stopped, and also as soon as one of the
 * device's listenings ends undone (a refused or lost subscription): every
 * listening is then stopped, since results can no longer come, and its
 * caller must not wait for them.
 *
 * Results are numbered by the tool element's counter (DResultCounter),
 * never by the order: a caller that knows the last number its run stored,
 * "lastEventCountNo", has the numbers go on after it.
 */
class OP_TOOL_EXPORT DOpEventListen : public DAbstractCommand
{
    Q_OBJECT

public:
    ~DOpEventListen() override;

    //! Stops every listening of the device and ends the order.
    bool finishTheCommand(bool &ok) override;

    //! Takes one reply of a listening; true when it has dealt with it.
    bool receiveEventData(quint64 instructionId, const QVariantMap &reply);

protected:
    DOpEventListen(const QVariantMap &parameters, QObject *parent);

    //! Opens the device's listening for \a spindle; false when nothing could be sent.
    bool listen(const QVariant &spindle);

    //! Takes the data \a fields of a reply that leaves the listening going; true when it has dealt with them.
    virtual bool takeResult(const QVariantMap &fields) = 0;

    //! The number of the next result of the tool.
    quint64 nextEventCount();
    /*!
     * Reports a result the driver refused, for it did not fit its layout:
     * an "eventData" with its number, "unreadable" true and the text the
     * operator reads as "abstract", but no value and no status, so that no
     * one takes it for a tightening. \a identity adds the tool's own keys.
     */
    bool reportUnreadable(const QVariantMap &identity = QVariantMap());

private:
    QList<quint64> m_listeningIds;
    bool m_counterSet = false;
};

} // namespace OpTool
