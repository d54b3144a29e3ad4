#pragma once

#include <tool_panel/be_tool_maintenance_backend.h>
#include "d_olvan_gpio_channel.h"

#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

namespace OlvanGpioTool {

/*!
 * The native side of the tray's maintenance panel (QML module
 * PlgLibToolOlvanGpio): the ten pins between station and tray, live; a
 * program chosen by hand; and the tray's identity (serial number, validity
 * date, days of early alert), which the family's base edits in the
 * element record.
 *
 * The pins come from the tray's own "maintenanceStatus", started with
 * startMonitoring() and stopped with stopMonitoring() (the tray then gets
 * "maintenanceStatusStop"); it listens beside the tray's production
 * listening, never in its place. A program goes out as "setBit"; its reply
 * is not looked at: the pins show whether the tray followed.
 *
 * The two channel lists are fixed, so the page reaches a pin by its index:
 * inputs toolAvailable, toolUnavailable, progSelectIn1 … progSelectIn4;
 * outputs progSelectOut1 … progSelectOut4.
 *
 * Refusals are logged as "BeMaintenanceToolOlvanGpio::<operation>: …".
 */
class BeMaintenanceToolOlvanGpio : public ToolPanel::BeToolMaintenanceBackend
{
    Q_OBJECT
    Q_PROPERTY(OlvanGpioTool::OLM_DOlvanGpioChannel *inputChannelsModel READ inputChannelsModel NOTIFY channelsChanged FINAL)
    Q_PROPERTY(OlvanGpioTool::OLM_DOlvanGpioChannel *outputChannelsModel READ outputChannelsModel NOTIFY channelsChanged FINAL)
    Q_PROPERTY(QString masterSlaveMode READ masterSlaveMode NOTIFY configChanged FINAL)
    Q_PROPERTY(QString codingMode READ codingMode NOTIFY configChanged FINAL)
    Q_PROPERTY(int requestedProgram READ requestedProgram NOTIFY requestedProgramChanged FINAL)
    Q_PROPERTY(int activeProgram READ activeProgram NOTIFY channelsChanged FINAL)
    Q_PROPERTY(bool programsMatch READ programsMatch NOTIFY channelsChanged FINAL)
    Q_PROPERTY(bool toolReady READ toolReady NOTIFY channelsChanged FINAL)
    Q_PROPERTY(QString serialNumber READ serialNumber NOTIFY identityChanged FINAL)
    Q_PROPERTY(QString validity READ validity NOTIFY identityChanged FINAL)
    Q_PROPERTY(bool isPermanent READ isPermanent NOTIFY identityChanged FINAL)
    Q_PROPERTY(int daysBeforeExpiration READ daysBeforeExpiration NOTIFY identityChanged FINAL)

public:
    explicit BeMaintenanceToolOlvanGpio(QObject *parent = nullptr);
    ~BeMaintenanceToolOlvanGpio() override;

    OLM_DOlvanGpioChannel *inputChannelsModel() { return &m_inputChannelsModel; }
    OLM_DOlvanGpioChannel *outputChannelsModel() { return &m_outputChannelsModel; }
    //! "master" or "slave" as the element configures it ("master" when it does not).
    QString masterSlaveMode() const { return m_masterSlaveMode; }
    //! "binary" or "binaryPlusOne" as the element configures it ("binary" when it does not).
    QString codingMode() const { return m_codingMode; }
    //! The last program given to setProgram(), 0 to 15; -1 before the first.
    int requestedProgram() const { return m_requestedProgram; }
    /*!
     * The program on the wires: in "master" mode the tray's feedback
     * (progSelectIn1 … 4), otherwise the station's outputs as read back,
     * plus one where useMinusOne() holds (so 0 to 16); -1 while one of the
     * four bit channels is missing or not wired.
     */
    int activeProgram() const;
    //! The active program is known and equals the requested one (or none was requested).
    bool programsMatch() const;
    //! Available and no alarm; a pin that is not wired does not hold the tray back.
    bool toolReady() const;

    //! Whether the four program bits carry the program number minus one: exactly one of "master" and "binaryPlusOne".
    static bool useMinusOne(const QString &masterSlaveMode, const QString &codingMode);

    //! The first channel of its list with the id \a id; null when there is none.
    QSharedPointer<DOlvanGpioChannel> findInputChannel(const QString &id) const;
    QSharedPointer<DOlvanGpioChannel> findOutputChannel(const QString &id) const;

    //! Requests \a program, kept within 0 to 15, and sends it to the tray as "setBit".
    Q_INVOKABLE void setProgram(int program);
    //! setProgram(0): every output cleared.
    Q_INVOKABLE void resetProgram();
    //! The level "setBit" drives on output bit \a bitIndex (0 = least significant) for the requested program.
    Q_INVOKABLE bool requestedBit(int bitIndex) const;

    //! Starts the tray's pin monitor, once; nothing without an element record.
    Q_INVOKABLE void startMonitoring();
    //! Stops the pin monitor when it runs.
    Q_INVOKABLE void stopMonitoring();

signals:
    void channelsChanged();
    void configChanged();
    void requestedProgramChanged();
    void identityChanged();

protected:
    void maintenanceDataChanged() override { emit identityChanged(); }

private slots:
    void initBackend();

private:
    bool cbSetBitReply(quint64 instructionId, const QVariantMap &reply);
    bool cbStatusReply(quint64 instructionId, const QVariantMap &reply);
    //! The four program bits of \a channels (ids \a prefix + 1 … 4) as a number; -1 when one is missing or not wired.
    int programBits(const OLM_DOlvanGpioChannel &channels, const QString &prefix) const;

    OLM_DOlvanGpioChannel m_inputChannelsModel;
    OLM_DOlvanGpioChannel m_outputChannelsModel;
    QString m_masterSlaveMode;
    QString m_codingMode;
    int m_requestedProgram = -1;
    quint64 m_statusInstructionId = 0;
    bool m_channelsBuilt = false;
};

//! Registers the panel's types in PlgLibToolOlvanGpio 1.0, once per process.
void registerPanelTypes();

} // namespace OlvanGpioTool
