#pragma once

#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include <device_panel/device_panel_global.h>

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace DevicePanel {

/*!
 * The back-end of a line device's maintenance panel (a receiver, a
 * tester, a wrench read over a serial link): a live monitor that keeps
 * one listening order running on its own device from the moment the
 * element is found until the back-end goes, and shows the fields of the
 * last line received as lastValue.
 *
 * The listening is an order of its own beside the tool's: the devices and
 * the serial driver hand every line to every listening order, so a panel
 * that is open takes nothing from production.
 *
 * A derived class names its device's line decoder (convertValue()), and
 * may name another listen command or reply key.
 */
class DEVICE_PANEL_EXPORT BeMaintenanceReceiverDevice : public DAbstractPluginBackend
{
    Q_OBJECT
    Q_PROPERTY(QString connectionPath READ connectionPath NOTIFY connectionPathChanged FINAL)
    Q_PROPERTY(QVariantMap lastValue READ lastListenData NOTIFY channelsModelChanged FINAL)
    Q_PROPERTY(QVariantList deviceInfo READ deviceInfo CONSTANT FINAL)

public:
    ~BeMaintenanceReceiverDevice() override;

    QString connectionPath() const { return m_connectionPath; }
    void setConnectionPath(const QString &path);
    //! The fields of the last line, by the names the panel shows.
    QVariantMap lastListenData() const { return m_lastValue; }
    //! These devices hand out no identification: always empty.
    QVariantList deviceInfo() const { return QVariantList(); }
    //! The running listening instruction; 0 when none runs.
    quint64 listenInstructionId() const { return m_listenInstructionId; }

    //! A reply of the listening: decodes and publishes it; always true.
    bool cbGetListenReply(quint64 instructionId, const QVariantMap &reply);

public slots:
    //! Stops the running listening, empties the fields and listens again.
    void resetBackend();

signals:
    void connectionPathChanged();
    void channelsModelChanged();

protected:
    BeMaintenanceReceiverDevice(const QString &className, QObject *parent);

    //! Sends the device the listen command, with no parameter; its replies go to cbGetListenReply().
    void setDeviceStartListen();

    //! The fields of one reply's value (its "frame", or the replyKey() entry).
    virtual QVariantMap convertValue(const QVariant &value) const = 0;
    //! The command the panel listens with.
    virtual QString listenCommand() const { return QStringLiteral("listenEventsData"); }
    //! The reply entry that holds what a line brought.
    virtual QString replyKey() const { return QStringLiteral("frame"); }

private:
    void initBackend();
    void stopListening();

    QString m_connectionPath;
    quint64 m_listenInstructionId = 0;
    QVariantMap m_lastValue;
};

/*!
 * The line decoders of the line devices' panels, kept apart from the
 * back-ends so that each is tested on its own.
 */
namespace ReceiverLines {

//! A tester or wrench line "nnnn torque unit sign [time] hh:mm ddMmmyy"; empty when it does not match.
DEVICE_PANEL_EXPORT QVariantMap testerLineToMap(const QByteArray &frame);
//! A number written back in the general format with at most 6 significant digits (+012.50 gives 12.5).
DEVICE_PANEL_EXPORT QString shortNumber(double value);
//! A field as text, up to its first zero byte.
DEVICE_PANEL_EXPORT QString textUpToNul(const QByteArray &field);

} // namespace ReceiverLines

} // namespace DevicePanel
