#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QMap>
#include <QString>
#include <QVariantMap>

namespace VelmarQuendoTool {

/*!
 * "startListening" of the Quendo screwdriver (stop "stopListening"):
 * relays every tightening event that the device reports as "eventData",
 * the device's decoded fields with the tool's "serialNumber",
 * "validityDate" and "toolName" in place of any the device sent.
 *
 * A known controller error code in the event's "error" is written as one
 * information line with its text; the event is relayed all the same.
 * Only tightenings are relayed: not a reading whose "eventCountNo" is
 * negative (the device's mark of a counter that has not moved since the
 * listening began), nor one that repeats the event before it (the bus's
 * keep-alive of the device's listening).
 */
class DCmdEventListen : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdEventListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdEventListen(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveEventData(quint64 instructionId, const QVariantMap &reply);
    void logControllerError(const QVariantMap &event);

    QMap<int, QString> m_errorTexts;
    //! The device's fields of the last event relayed.
    QVariantMap m_lastEvent;
    bool m_relayedOne = false;
};

} // namespace VelmarQuendoTool
