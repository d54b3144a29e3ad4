/*
 * Declares the five values the worker's keep-alive takes and leaves sending and answering to
 * DCmdDrvForward.
 */
#include "d_cmd_drv_set_ka_frame.h"

namespace SerialDriver {

DCmdDrvSetKAFrame::DCmdDrvSetKAFrame(const QVariantMap &parameters, QObject *parent)
    : DCmdDrvForward(QStringLiteral("setKeepAliveFonction"), Result::DoneOk, parameters, parent)
{
    setDescription(QString(QLatin1String("")));
    declareForwarded(QStringLiteral("frame"), QStringLiteral("byAr"), QStringLiteral("Frame to send"));
    // When empty, any frame received while an answer is awaited counts as the answer and is still
    // dispatched to the listeners.
    declareForwarded(QStringLiteral("responseFrame"), QStringLiteral("byAr"), QStringLiteral("Expected response Frame"));
    declareForwarded(QStringLiteral("ackFrame"), QStringLiteral("byAr"), QStringLiteral("Ack response Frame"));
    // The worker stores it over the "timeout" of its connection parameters.
    declareForwarded(QStringLiteral("timeout"), QStringLiteral("int"), QStringLiteral("Keep-alive interval in ms"), 3000);
    // Forwarded even when the caller omits it, so a call without it switches parallel listening
    // off.
    declareForwarded(QStringLiteral("parallelListening"), QStringLiteral("bool"), QStringLiteral("Enable raw binary mode"),
        false);
    declareOutcome(QStringLiteral("cmd_success"), QStringLiteral("bool"),
        QStringLiteral("Return true if bytes were sent successfully"));
}

DCmdDrvSetKAFrame::DCmdDrvSetKAFrame(QObject *parent)
    : DCmdDrvSetKAFrame(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvSetKAFrame::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvSetKAFrame>(new DCmdDrvSetKAFrame(parameters, parent()));
}

} // namespace SerialDriver
