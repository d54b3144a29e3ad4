#pragma once

#include "d_cmd_drv_frame.h"

namespace TcpDriver {

/*!
 * The raw TCP driver's "listenEventsData", stopped by "stopListening": the
 * worker writes "frame" every "recurrentInterval" ms and every answer of the
 * device is one more update of "results". The first reply, sent at once,
 * carries an empty "results". An interval that is missing or not positive
 * arms the listening without polling.
 */
class DCmdDrvListen : public DCmdDrvFrame
{
    Q_OBJECT

public:
    DCmdDrvListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDrvListen(QObject *parent);

    bool executeTheCommand() override;
    //! Stops the worker's listening instruction and its polling, then finishes.
    bool finishTheCommand(bool &ok) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    quint64 m_listenInstructionId = 0;
};

} // namespace TcpDriver
