#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QStringList>

namespace SerialDriver {

/*!
 * The frame of the serial link-control commands: each forwards its
 * declared parameters, as the caller gave them or at their defaults, to the
 * worker function of its own name, and turns the worker's answer into its
 * one result. Keys a caller adds beyond the declared ones are not forwarded.
 */
class DCmdDrvForward : public DAbstractCommand
{
    Q_OBJECT

public:
    //! What the one result takes from the worker's answer.
    enum class Result { DoneOk, WholeAnswer };

    bool executeTheCommand() override;

protected:
    DCmdDrvForward(const QString &name, Result result, const QVariantMap &parameters, QObject *parent);

    //! Declares the forwarded parameter \a name.
    void declareForwarded(const QString &name, const QString &type, const QString &description,
        const QVariant &defaultValue = QVariant());
    //! Declares the one result, \a name.
    void declareOutcome(const QString &name, const QString &type, const QString &description);

private:
    bool cbWorkerReply(quint64 instructionId, const QVariantMap &reply);

    Result m_result;
    QStringList m_forwarded;
    QString m_outcome;
};

} // namespace SerialDriver
