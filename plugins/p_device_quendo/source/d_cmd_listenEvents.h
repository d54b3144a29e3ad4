#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace QuendoDevice {

/*!
 * "listenEventsData" (recurrent, stopped by "stopListening"): has the
 * driver read the event block of the channel "eventData" (of the
 * controller's generation) every 100 ms, and reports each reading as the
 * map "values", from the configured parameter names to their values.
 *
 * The names come from the "parameters" entry "eventDataKeys" (with the
 * generation suffix): for generation 1 a list of names, one per register;
 * from generation 2 on a list of {"parameter_name", "start_address",
 * "end_address", "type"} maps, "type" being "int", "list" or "float".
 *
 * "eventCountNo" is reported as -1 while the controller's counter still
 * holds the value of the first reading, and as the counter itself once it
 * has moved: a new tightening shows as a counter other than -1.
 */
class DCmdListenEvents : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdListenEvents(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListenEvents(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    /*!
     * The value of registers \a start to \a end (indexes into \a values) as
     * \a type: "int" the register at \a start, "list" the registers from
     * \a start to \a end, "float" the IEEE 754 single of two registers (high
     * half first) times 100, truncated. An invalid value, with a critical
     * line written for \a logObject, for a bad index, an unknown type, a
     * float over other than two registers or one that no 32-bit integer
     * holds (NaN, infinity, out of range).
     */
    static QVariant parseModbusValue(
        const QVariantList &values, int start, int end, const QString &type, const QObject *logObject = nullptr);

private:
    bool rplListen(qulonglong instructionId, const QVariantMap &reply);
    //! The reading's named values by the key table of the controller's generation.
    QVariantMap decodeReading(const QVariantList &values);
    //! \a count as the event marker: -1 until the controller's counter moves.
    int eventMarker(int count);

    int m_lastEventCount = -1;
    QString m_channelId;
    QString m_versionSuffix;
    quint16 m_baseRegister = 0;
    bool m_unnamedRegistersLogged = false;
};

} // namespace QuendoDevice
