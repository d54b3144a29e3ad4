#pragma once

#include <plugins_management/bus/d_callback.h>
#include <utilities/kernel/d_object.h>
// Declares the "QVariantMap *" meta-type that carries "pluginParameters".
#include <utilities/tools/d_utilities_conversions.h>
#include <plugins_management/commands/i_command.h>
#include <plugins_management/bus/i_instruction.h>
#include <plugins_management/bus/i_messenger.h>
#include <plugins_management/pluginframework_global.h>

#include <QJsonObject>
#include <QMetaType>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class DCommandData;

//! Takes the source, the code and the data of a special command.
using DSpecialCommandHandler = DCallback<void(const QUuid &, const QString &, const QVariantMap &)>;
//! Builds the reply an order sends to keep its sender waiting.
using DKeepAliveCallback = DCallback<QVariantMap()>;

/*!
 * The base of every command a plug-in offers on the bus.
 *
 * A concrete command declares its parameters, results and returns in its
 * constructor, overrides executeTheCommand() (calling commandExecute()
 * first) and implements clone(). A clone runs in a DOrder: it reads its
 * parameters, sends sub-instructions to the lower elements of its element,
 * to itself or to its plug-in's local worker with addInstruction(), and
 * reports through its declared results. The command finishes on its own
 * with commandFinish(), when its last sub-instruction ends, or at once when
 * one ends with doneOk false (refused, answered with an Error, or left
 * unanswered past its reply time-out): that is logged, and the caller's
 * reply carries "doneOk" false (for a recurrent command, its last reply).
 * A recurrent command also ends so, undone, when one of its standing
 * sub-instructions (a listening below it, say) ends without the command
 * having stopped it: it would otherwise run on with nothing behind it. A
 * command whose side instruction may fail without harm tells so with
 * endsWithInstruction().
 *
 * A command that cannot start (a lower element it needs is missing, a
 * parameter is unusable, nothing could be sent) just returns false from
 * executeTheCommand(): its order finishes it and answers the caller at once
 * with the results it set, "doneOk" false and an "errDetails" text: the
 * reason the command gave with setFailureDetails(), such as the
 * configuration entry it lacks, or else a text naming the command.
 *
 * The parameter map of a clone is the instruction's parameters plus
 * "pluginParameters", a pointer to the live parameter map of the plug-in
 * instance shared by all its commands.
 *
 * Everything runs on the plug-in instance's thread.
 */
class PLUGINFRAMEWORK_EXPORT DAbstractCommand : public DObject, public ICommand
{
    Q_OBJECT
    Q_INTERFACES(ICommand)

public:
    DAbstractCommand(const QString &commandName, const QString &stopCommandName, const QVariantMap &parameters,
                     QObject *parent);
    DAbstractCommand(const QString &commandName, const QVariantMap &parameters, QObject *parent);
    ~DAbstractCommand() override;

    // Declaration ------------------------------------------------------------

    //! Sets the description text once; false when one is already set (an empty text counts as none).
    bool setDescription(const QString &text);
    //! Declares a parameter; false when the name is already declared as a parameter.
    bool declareAParameter(const QString &name, const QString &type, const QString &description,
                           const QVariant &defaultValue = QVariant());
    /*!
     * Declares a result. A valid \a defaultValue becomes the result's first
     * value, even when the name was declared already; it is not published
     * and is dropped when the command starts.
     */
    bool declareAResult(const QString &name, const QString &type, const QString &description,
                        const QVariant &defaultValue = QVariant());
    //! Declares a return, such as "doneOk"; returns are only described.
    bool declareAReturn(const QString &name, const QString &type, const QString &description);

    // ICommand ---------------------------------------------------------------

    //! The subclass's clone() of \a parameters.
    QSharedPointer<ICommand> cloneAndInitTheCommand(const QVariantMap &parameters);
    void linkWithItsOrder(QObject *order) override;
    QString commandName() const override;
    QString stopCommandName() const override;
    quint64 getOrderId() const override;
    quint64 getParameterOrderId() const override;
    bool isRecurrent() const override;
    bool isValid() const override;
    QJsonObject description() const override;
    QJsonObject fullDescription() const override;
    QVariantMap commandArguments() const override;
    /*!
     * The base version only marks the command started; overrides call it
     * first. False tells the order that the command refused to start.
     */
    bool executeTheCommand() override;
    //! Offers \a reply to the results; false for the id 0.
    bool setReply(quint64 instructionId, const QVariantMap &reply) override;
    //! The base version is commandFinish().
    bool finishTheCommand(bool &done) override;
    /*!
     * Whether the sub-instruction \a instructionId, ending undone or, when
     * standing, ending without this command having stopped it, ends the
     * command too. True by default: the command has lost what it works
     * with. A command answers false for an instruction whose failure leaves
     * its work whole (a display it updates on the side); that end is
     * logged and the command runs on.
     */
    virtual bool endsWithInstruction(quint64 instructionId) const;
    /*!
     * Whether the standing sub-instruction \a instructionId, which ended by
     * itself and well while the command runs, ended as one of the outcomes
     * the command expects (an attempt that failed and said so). A command
     * that answers true has reported that outcome; it then ends well and
     * nothing is logged as a failure. False by default: the command has lost
     * its footing, ends with "doneOk" false and a critical line says so.
     */
    virtual bool takeEndAsOutcome(quint64 instructionId);

    // Parameter lookups ------------------------------------------------------

    /*!
     * The value of \a name, from the first place that holds it: the
     * instruction, its "parameters" map, the plug-in parameters, their
     * "parameters" section, the declared default (also a missing one), then
     * \a defaultValue. Found nowhere: an invalid value and a critical line.
     */
    QVariant getParameterValue(const QString &name, const QVariant &defaultValue = QVariant()) const;
    /*!
     * The entry \a id of the plug-in's "parameters" section converted to
     * \a type: an empty map when the section is empty, \a defaultValue when
     * it lacks the id, an invalid value when \a type cannot be converted to.
     */
    QVariant getParameterById(const QString &id, QMetaType::Type type, const QVariant &defaultValue = QVariant());
    //! The plug-in parameters' \a section as stored; invalid when absent.
    QVariant getParametersSection(const QString &section);
    //! Writes \a value into the live plug-in parameters; false when it is already the value there.
    bool setPluginParameterValue(const QString &name, const QVariant &value);
    //! The roles of the element's lower elements, in ascending order.
    QStringList getPluginLowersRoles() const;
    //! The declared result names, in ascending order.
    QStringList getResultVariableName();
    //! The ids of the instance's channels, in ascending order.
    QStringList getChannelsList();
    //! \a field of \a channel converted to \a type; \a defaultValue for an unknown channel.
    QVariant getInfoFromChannel(const QString &channel, const QString &field, QMetaType::Type type,
                                const QVariant &defaultValue = QVariant());
    //! The id of the first channel of the instance's links whose "value" is \a value; empty when none.
    QString getLinkedChannel(const QString &value);
    //! The instruction's own "stepExecOrder", -1 when absent.
    int getStepExecOrder() const;
    /*!
     * Whether the command was marked as ended undone while it ran: a
     * sub-instruction ended undone (refused, answered with an Error, left
     * unanswered past its reply time-out) or commandFinishUndone() ran. A
     * finishTheCommand() that finds it true was called for that failure,
     * not for a stop asked by the caller.
     */
    bool hasEndedUndone() const;
    /*!
     * The values the declared results hold now: those set since the
     * command started, as the result setter took them (a value that does
     * not fit its result's type is not among them).
     */
    QVariantMap resultValues() const;

    // Execution --------------------------------------------------------------

    //! Marks the command started and empties its result values; always true.
    bool commandExecute();
    /*!
     * Sends the instruction \a name with \a parameters and returns its id,
     * 0 when nothing was sent. \a destination is a lower element's role
     * ("device", "driver", "tool", …), "myself", the text of an element id,
     * or empty for the plug-in's own local worker. The instruction gets at
     * most 0.9 of this command's own reply time-out.
     */
    virtual quint64 addInstruction(const QString &destination, const QString &name, const QVariantMap &parameters,
                                   int timeoutMs, const DReplyCallback &replyCallback = DReplyCallback());
    quint64 addInstruction(const QUuid &destinationId, const QString &name, const QVariantMap &parameters,
                           int timeoutMs, const DReplyCallback &replyCallback = DReplyCallback());
    //! Stops the sub-instruction \a instructionId; false when it is not outstanding.
    bool stopTheInstruction(quint64 instructionId);
    //! The outstanding sub-instruction \a instructionId; null once it has reported its end.
    QSharedPointer<IInstruction> getInstruction(quint64 instructionId) const;

    bool commandUpdateResult(const QString &name, const QVariant &value);
    /*!
     * Merges \a results into the declared results. A complete and changed
     * set goes to the order; until every declared result has a value,
     * nothing is sent and the result is true.
     */
    bool commandUpdateResults(const QVariantMap &results);
    bool commandSetReply(const QVariantMap &reply);
    /*!
     * Finishes the command once: hands its results to the order if none
     * went out yet, stops the outstanding sub-instructions and emits
     * sigCommandFinished(). \a done becomes true when this call finished it.
     */
    bool commandFinish(bool &done);
    /*!
     * Finishes the command as one whose work failed, as when a
     * sub-instruction ends undone: the caller's only reply carries "doneOk"
     * false, and the order ends undone. For a lower element that answered
     * but reported that it could not do the work. Runs finishTheCommand(), so
     * a command's own stop steps are taken too.
     */
    bool commandFinishUndone(bool &done);

    /*!
     * Why the command cannot do its work, in words an operator can act on
     * and in the station's language (qtTrId): "the channel \"Tool lock\" is
     * not configured", never an identifier only the log explains. It goes
     * with the refusal when executeTheCommand() returns false, and as
     * "errDetails" with a reply whose "doneOk" is false that names no
     * reason of its own.
     */
    void setFailureDetails(const QString &details);
    //! The reason given with setFailureDetails(), empty without one.
    QString failureDetails() const;

    //! Handles the special command \a code ("skipStep", "rework", …) with \a handler.
    bool declareSpecialCommand(const QString &code, const DSpecialCommandHandler &handler);
    //! Builds the order's keep-alive replies; to be declared in the constructor, before linking.
    void declareAKeepAliveCallback(const DKeepAliveCallback &callback);

    bool commandToDisplay(const QString &code, const QVariantMap &data);
    bool commandToReport(const QString &code, const QVariantMap &data);
    bool commandToSequencer(const QString &code, const QVariantMap &data);
    //! Sends an Error about \a messageId through the order's messenger; the Error's message id, 0 when none.
    quint64 sendAnError(quint64 messageId, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData) const;
    //! Sends a log line to the display.
    void logToGui(const QList<QVariant> &items);

signals:
    void sigCommandFinished(bool doneOk) override;

public slots:
    void sltInstructionFailed(qulonglong instructionId);
    void sltInstructionSent(qulonglong instructionId, qulonglong orderId);
    void sltReplyReceived(qulonglong instructionId, QVariantMap replyData);
    void sltInstructionFinished(qulonglong instructionId, bool doneOk);

private slots:
    void sltRunSpecialCommand(QUuid src, QString code, QVariantMap data);

private:
    friend class DCommandData;

    bool hasData() const;

    DCommandData *m_data = nullptr;
};
