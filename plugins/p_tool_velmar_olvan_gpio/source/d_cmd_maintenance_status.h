#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QMap>
#include <QString>

namespace OlvanGpioTool {

/*!
 * "maintenanceStatus" (stopped by "maintenanceStatusStop"): a live picture
 * of the tray's ten pins for the maintenance panel. For each pin two
 * bools: its level as the device reads it (the four selection outputs
 * read back like the six inputs) and pin + "_wired", whether it has a
 * device channel. An unlinked pin reads false.
 *
 * The first update goes out once every linked pin has given one readable
 * reading; after that every readable reading sends all twenty again. An
 * unreadable reply is logged and changes nothing.
 */
class DCmdMaintenanceStatus : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdMaintenanceStatus(const QVariantMap &parameters, QObject *parent);
    explicit DCmdMaintenanceStatus(QObject *parent);

    bool executeTheCommand() override;
    bool finishTheCommand(bool &sent) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The ten pins, in the order of their results and of their listening.
    static const QStringList &pins();

private:
    void startPinListening(const QString &pin);
    bool handlePinReply(const QString &pin, const QVariantMap &reply);

    bool cbToolAvailableStatusReply(quint64 instructionId, const QVariantMap &reply);
    bool cbToolUnavailableStatusReply(quint64 instructionId, const QVariantMap &reply);
    bool cbProgSelectIn1StatusReply(quint64 instructionId, const QVariantMap &reply);
    bool cbProgSelectIn2StatusReply(quint64 instructionId, const QVariantMap &reply);
    bool cbProgSelectIn3StatusReply(quint64 instructionId, const QVariantMap &reply);
    bool cbProgSelectIn4StatusReply(quint64 instructionId, const QVariantMap &reply);
    bool cbProgSelectOut1StatusReply(quint64 instructionId, const QVariantMap &reply);
    bool cbProgSelectOut2StatusReply(quint64 instructionId, const QVariantMap &reply);
    bool cbProgSelectOut3StatusReply(quint64 instructionId, const QVariantMap &reply);
    bool cbProgSelectOut4StatusReply(quint64 instructionId, const QVariantMap &reply);

    QMap<QString, quint64> m_pinInstructions;
};

} // namespace OlvanGpioTool
