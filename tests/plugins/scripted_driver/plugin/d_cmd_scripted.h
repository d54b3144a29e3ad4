#pragma once

#include "d_abstract_command.h"

#include <QPointer>

class DOrder;
class PTestScriptedDriver;

//! One command of the scripted driver; see PTestScriptedDriver.
class DCmdScripted : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdScripted(const QString &name, const QString &stopName, const QVariantMap &parameters, QObject *parent);
    ~DCmdScripted() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool finishTheCommand(bool &done) override;
    void linkWithItsOrder(QObject *order) override;

    void reply(const QVariantMap &results);
    void repeatLastReply();
    //! Ends the order undone, as a driver whose own work failed does.
    void abort();

private:
    PTestScriptedDriver *driver() const;
    void end(bool doneOk = true);
    //! Sends the scripted replies of \a answer and ends a one-shot order with them.
    void answerWith(const QVariantMap &answer);

    QVariantMap m_parameters;
    QPointer<DOrder> m_order;
    bool m_ended = false;
};
