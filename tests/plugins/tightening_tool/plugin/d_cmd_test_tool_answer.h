#pragma once

#include <d_abstract_command.h>

#include <QPointer>

class DOrder;
class PTestTighteningTool;

//! One instruction of the test tightening tool, answered as its plug-in says; see PTestTighteningTool.
class DCmdTestToolAnswer : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdTestToolAnswer(const QString &name, const QString &stopName, const QVariantMap &parameters,
                       QObject *parent);
    ~DCmdTestToolAnswer() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool finishTheCommand(bool &done) override;
    void linkWithItsOrder(QObject *order) override;

    //! Sends \a results as one more reply of the order, even when they equal the last.
    void reply(const QVariantMap &results);
    //! Ends the order, as a tool does when its own work is over.
    void end();

private:
    PTestTighteningTool *tool() const;
    void answerWith(const QVariantMap &answer);

    QVariantMap m_parameters;
    QPointer<DOrder> m_order;
    QVariantMap m_lastReply;
    bool m_replied = false;
    bool m_ended = false;
};
