#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

/*!
 * A command that a plug-in instance offers on the message bus.
 *
 * A plug-in keeps one prototype of each command; every received instruction
 * runs a clone of it in an order. The interface has no virtual destructor:
 * a command is always deleted through its concrete class, which is why
 * clone() hands out a shared pointer made from that class.
 */
class ICommand
{
public:
    //! A new command of the same class, made with \a parameters and the prototype's parent.
    virtual QSharedPointer<ICommand> clone(const QVariantMap &parameters) = 0;
    //! Ties a clone to the order (a DOrder) that runs it.
    virtual void linkWithItsOrder(QObject *order) = 0;
    virtual QString commandName() const = 0;
    //! The instruction that stops this command; empty for a command that is not recurrent.
    virtual QString stopCommandName() const = 0;
    //! The id of the linked order, 0 without one.
    virtual quint64 getOrderId() const = 0;
    //! The instruction's parameter "orderId", 0 when absent.
    virtual quint64 getParameterOrderId() const = 0;
    virtual bool isRecurrent() const = 0;
    //! Linked to a live order and given every declared parameter that has no default.
    virtual bool isValid() const = 0;
    //! The published description: name, description text, parameters, results and returns.
    virtual QJsonObject description() const = 0;
    //! description() with the "behavior" object.
    virtual QJsonObject fullDescription() const = 0;
    //! The declared parameters by name, each as its description object.
    virtual QVariantMap commandArguments() const = 0;
    virtual bool executeTheCommand() = 0;
    //! Takes a reply that no reply callback handled.
    virtual bool setReply(quint64 instructionId, const QVariantMap &reply) = 0;
    //! Finishes the command; \a done becomes true when this call finished it.
    virtual bool finishTheCommand(bool &done) = 0;
    //! The Qt signal of the implementing class.
    virtual void sigCommandFinished(bool doneOk) = 0;
};

#define ICommand_iid "fr.velmar.rd.ICommand"
Q_DECLARE_INTERFACE(ICommand, ICommand_iid)
