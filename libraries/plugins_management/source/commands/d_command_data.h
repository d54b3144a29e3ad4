#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <utilities/kernel/d_object.h>
#include <utilities/kernel/d_type_code.h>

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>

class DOrder;
class IInstruction;

//! One declared parameter, result or return of a command.
struct DCommandParameter
{
    QString name;
    QString description;
    //! The code of the declared tag; a plain code, not a DTypeCode object, since every clone declares anew.
    DTypeCode::_enTypeCode type = DTypeCode::CeTcUdef;
    //! Invalid for "no default"; results and returns never have one.
    QVariant defaultValue;
    //! The position within its place, in declaration order.
    int index = 0;
};

/*!
 * Keeps an instruction stopped before its acknowledgement alive past its
 * command, until it has ended: only then does it know the order to stop.
 */
class DStoppingInstructionKeeper : public QObject
{
    Q_OBJECT

public:
    static void keepUntilFinished(const QSharedPointer<IInstruction> &instruction);

private slots:
    void release();

private:
    explicit DStoppingInstructionKeeper(const QSharedPointer<IInstruction> &instruction);

    QSharedPointer<IInstruction> m_instruction;
};

/*!
 * The state of one DAbstractCommand: its declarations, parameters, results
 * and outstanding sub-instructions.
 *
 * Lives on the command's thread as its child and dies with it.
 */
class DCommandData : public DObject
{
    Q_OBJECT

public:
    //! Where a declaration goes.
    enum EnPlace : int {
        CeParameter = 0,
        CeResult = 1,
        CeReturn = 2,
    };

    //! The command states; their names appear in log lines.
    enum EnState : int {
        CeLoaded = 0,
        CeStarted = 1,
        CeSet = 2,
        CeStopped = 3,
        CeUndefined = 4,
    };

    DCommandData(const QString &commandName, const QString &stopCommandName, const QVariantMap &parameters,
                 DAbstractCommand *command);
    ~DCommandData() override;

    static QString stateName(int state);

    // Declaration and description
    bool setDescription(const QString &text);
    bool declareParameter(int place, const QString &name, const QString &type, const QString &description,
                          const QVariant &defaultValue);
    QJsonArray getParameters(int place) const;
    QJsonObject fullDescription() const;
    QVariantMap commandArguments() const;
    bool isValid() const;

    // Lookups
    QVariant getParameterValue(const QString &name, const QVariant &defaultValue) const;
    QVariant getParameterById(const QString &id, QMetaType::Type type, const QVariant &defaultValue) const;
    QVariant getParametersSection(const QString &section) const;
    bool setPluginParameterValue(const QString &name, const QVariant &value);
    QStringList getPluginLowersRoles() const;
    QStringList resultNames() const;
    QStringList channelIds() const;
    QVariant getInfoFromChannel(const QString &channel, const QString &field, QMetaType::Type type,
                                const QVariant &defaultValue) const;
    QString getLinkedChannel(const QString &value) const;
    int getStepExecOrder() const;

    // Execution
    void linkWithItsOrder(QObject *order);
    quint64 orderId() const;
    bool hasEndedUndone() const { return m_endedUndone; }
    const QVariantMap &resultValues() const { return m_resultValues; }
    bool commandExecute();
    quint64 addInstruction(const QString &destination, const QString &name, const QVariantMap &parameters,
                           int timeoutMs, const DReplyCallback &replyCallback);
    bool stopTheInstruction(quint64 instructionId);
    QSharedPointer<IInstruction> instruction(quint64 instructionId) const { return m_instructions.value(instructionId); }
    bool updateResults(quint64 id, const QVariantMap &values);
    bool commandFinish(bool &done);
    //! Makes the command's end report "doneOk" false, while it runs.
    void markEndedUndone()
    {
        if (m_state == CeStarted || m_state == CeSet)
            m_endedUndone = true;
    }
    bool declareSpecialCommand(const QString &code, const DSpecialCommandHandler &handler);
    void runSpecialCommand(const QUuid &src, const QString &code, const QVariantMap &data);
    void declareAKeepAliveCallback(const DKeepAliveCallback &callback) { m_keepAliveCallback = callback; }
    bool diffuse(int destination, const QString &code, const QVariantMap &data);
    quint64 sendAnError(quint64 messageId, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData) const;
    void logToGui(const QList<QVariant> &items);

    // Instruction events
    void instructionSent(quint64 instructionId, quint64 orderId);
    void replyReceived(quint64 instructionId, const QVariantMap &replyData);
    void instructionFinished(quint64 instructionId, bool doneOk);

    QString commandName() const { return m_commandName; }
    QString stopCommandName() const { return m_stopCommandName; }

public:
    //! The command's own reason for failing; it comes before a lower element's.
    void noteFailureDetails(const QString &details);
    QString failureDetails() const { return m_ownErrDetails; }

private slots:
    void sltSendInstruction();
    bool extractChannels();

private:
    QMap<QString, DCommandParameter> *declarations(int place);
    const QMap<QString, DCommandParameter> *declarations(int place) const;
    QVariantMap pluginSection(const QString &key) const;
    quint64 commandAddinstructionToSend(const QSharedPointer<IInstruction> &instruction,
                                        const DReplyCallback &replyCallback);
    bool commandInstructionFinished(quint64 instructionId);
    bool sendResults();
    //! Keeps \a details as the last reason heard from below for a failure; an empty text changes nothing.
    void noteLowerFailure(const QString &details);

    bool hasLiveOrder(const char *what, const QString &name) const;

    DAbstractCommand *m_command;
    QString m_commandName;
    QString m_stopCommandName;
    QVariantMap m_parameters;
    QVariantMap *m_pluginParameters = nullptr;
    QPointer<DOrder> m_order;
    QString m_description;
    QVariantMap m_resultValues;
    QMap<QString, DCommandParameter> m_declaredParameters;
    QMap<QString, DCommandParameter> m_declaredResults;
    QMap<QString, DCommandParameter> m_declaredReturns;
    QMap<quint64, QSharedPointer<IInstruction>> m_instructions;
    QMap<quint64, DReplyCallback> m_replyCallbacks;
    QMap<quint64, quint64> m_sentInstructions;
    //! Executed instructions stopped before their acknowledgement came.
    QSet<quint64> m_stoppedUnacknowledged;
    //! Instructions that reported their end; those ended undone stay in m_instructions.
    QSet<quint64> m_endedInstructions;
    //! Instructions the command stopped, whose end is the one it asked for.
    QSet<quint64> m_stopsAsked;
    //! The ids of instructions added and not executed yet, first in, first out; the first added to an empty
    //! queue is executed at once, the next when the one before was sent. A plain list: every clone has one.
    QList<quint64> m_instructionsToSend;
    //! A sub-instruction ended undone: the command's end reports "doneOk" false.
    bool m_endedUndone = false;
    //! The last reason a lower element gave for failing this command's work ("errDetails").
    QString m_lowerErrDetails;
    QString m_ownErrDetails;
    int m_state = CeLoaded;
    QMap<QString, QVariantMap> m_channels;
    DKeepAliveCallback m_keepAliveCallback;
    QMap<QString, DSpecialCommandHandler> m_specialCommands;
};
