#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace TcpDriver {

/*!
 * The common part of the raw TCP driver's commands: each hands the
 * parameter "frame" to a function of the driver's own worker and reports
 * every answer of the worker, whole, as its one result "results"
 * (normally {"doneOk": true, "replyData": the device's text}).
 *
 * A missing "frame" still goes to the worker, as an invalid value, which the
 * worker writes as a lone carriage return.
 */
class DCmdDrvFrame : public DAbstractCommand
{
    Q_OBJECT

public:
    //! Sends the frame to the worker function; the instruction goes whatever commandExecute() answered.
    bool executeTheCommand() override;
    //! The reply callback of the worker instruction: "results" becomes \a reply.
    bool receiveResults(quint64 instructionId, const QVariantMap &reply);

protected:
    //! A command answering \a commandName that hands its frame to the worker function \a workerFunction.
    DCmdDrvFrame(const QString &commandName, const QString &stopCommandName, const QString &description,
        const QString &workerFunction, const QVariantMap &parameters, QObject *parent);

    //! Sends the worker function with "frame" and \a extra; the instruction id, 0 when none was sent.
    quint64 sendFrame(const QVariantMap &extra = QVariantMap());

private:
    QString m_workerFunction;
};

} // namespace TcpDriver
