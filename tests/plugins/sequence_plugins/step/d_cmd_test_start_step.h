#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QSet>
#include <QTimer>
#include <QVariantList>

//! "startStep" of the sequence test step: replays the step's reply script (see PTestSequenceStep).

// Built once per step type, each plug-in in a namespace of its own.
namespace STATION_PLUGIN_NAMESPACE {

class DCmdTestStartStep : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdTestStartStep(const QVariantMap &parameters, QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;
    bool finishTheCommand(bool &done) override;

private:
    //! Plays the entries from the next one on, until one has to wait.
    void playScript();
    void sendReply(const QVariantMap &entry);
    void receiveSpecialCommand(const QUuid &src, const QString &code, const QVariantMap &data);
    QString stepId() const;

    QVariantList m_script;
    int m_next = 0;
    //! The next entry's delay has run out.
    bool m_delayDone = false;
    QSet<QString> m_received;
    QTimer m_delay;
    int m_replyCount = 0;
};

} // namespace STATION_PLUGIN_NAMESPACE
