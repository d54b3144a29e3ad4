/*
 * Gives QML screens QObjects to talk to in place of the application and its two device detectors,
 * so that a test can read what was asked and decide what comes back. A call from a screen is
 * stored as text with its arguments, the state behind the properties is changed, and a notify
 * signal makes bindings read it again. The application object holds both detectors as members and
 * hands out their addresses. Additions and drawings are passed to hooks that the test may set; a
 * drawing goes through the event loop first, an addition is passed on within the call.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <functional>

namespace WorkplaceTest {

/*!
 * The USB device detector as the workplace screens see it, steered by the
 * test: whether setup is offered, the path it holds, and whether it is
 * listening. Each call is recorded.
 */
class FakeUsbDeviceDetector : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled MEMBER m_enabled NOTIFY statusChanged)
    Q_PROPERTY(bool isIdle READ isIdle NOTIFY statusChanged)
    Q_PROPERTY(bool isListening READ isListening NOTIFY statusChanged)
    Q_PROPERTY(bool isSet READ isSet NOTIFY statusChanged)
    Q_PROPERTY(QString usbPath READ usbPath NOTIFY statusChanged)

public:
    // Exactly one of isIdle, isListening and isSet is true at a time, with listening taking
    // precedence: a path held while listening counts as listening, not as set.
    bool isIdle() const { return !m_listening && m_usbPath.isEmpty(); }
    bool isListening() const { return m_listening; }
    bool isSet() const { return !m_listening && !m_usbPath.isEmpty(); }
    QString usbPath() const { return m_usbPath; }
    // For the test, not the screens: it is neither a slot nor invokable, and it leaves no entry in
    // calls.
    void setEnabled(bool enabled)
    {
        m_enabled = enabled;
        emit statusChanged();
    }
    QStringList calls;

public slots:
    // Does not end listening. A path set meanwhile shows in usbPath at once, but isSet stays false
    // until stopUsbListening(); an empty path leads back to idle.
    void setUsbPath(const QString &path)
    {
        calls.append(QStringLiteral("setUsbPath(%1)").arg(path));
        m_usbPath = path;
        emit statusChanged();
    }
    // Keeps the path already held, so stopping without a new one returns to the set state rather
    // than to idle.
    void startUsbListening(const QString &productId)
    {
        calls.append(QStringLiteral("startUsbListening(%1)").arg(productId));
        m_listening = true;
        emit statusChanged();
    }
    void stopUsbListening()
    {
        calls.append(QStringLiteral("stopUsbListening()"));
        m_listening = false;
        emit statusChanged();
    }

signals:
    void statusChanged();
    // Emitted from outside the class. It leaves m_usbPath alone, which changes through
    // setUsbPath().
    void sigRcvLastConnectedUsb(const QString &usbPath);

private:
    bool m_enabled = false;
    bool m_listening = false;
    QString m_usbPath;
};

//! The serial device detector of the paired-tool screens: scans are recorded, results come from the test.
class FakeSerialDeviceDetector : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isIdle READ isIdle NOTIFY statusChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY statusChanged)

public:
    bool isIdle() const { return !m_scanning; }
    bool isScanning() const { return m_scanning; }
    QStringList calls;

public slots:
    // Scanning lasts until stopScan(); results sent meanwhile do not end it.
    void startScan(const QString &deviceId)
    {
        calls.append(QStringLiteral("startScan(%1)").arg(deviceId));
        m_scanning = true;
        emit statusChanged();
    }
    void stopScan()
    {
        calls.append(QStringLiteral("stopScan()"));
        m_scanning = false;
        emit statusChanged();
    }

signals:
    void statusChanged();
    void sigResultsUpdated(const QVariantList &results);

private:
    bool m_scanning = false;
};

/*!
 * What the workplace screens call on the application object, recorded;
 * the drawings it is asked for are handed to \a draw (the real editor's
 * initialize()), after the page that asked has been completed, and the
 * additions and deletions to the hooks the test sets (the real workspace).
 */
class StandInApplication : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEditorOnly READ isEditorOnly CONSTANT)
    Q_PROPERTY(bool configChanged MEMBER m_configChanged NOTIFY sigConfigChanged)
    Q_PROPERTY(QObject *usbDeviceDetector READ usbDeviceDetector CONSTANT)
    Q_PROPERTY(QObject *serialDeviceDetector READ serialDeviceDetector CONSTANT)

public:
    bool isEditorOnly() const { return false; }
    // Points to a member, so the detector lives exactly as long as this object and must not be
    // deleted by a receiver.
    QObject *usbDeviceDetector() { return &usb; }
    QObject *serialDeviceDetector() { return &serial; }

    FakeUsbDeviceDetector usb;
    FakeSerialDeviceDetector serial;
    QStringList calls;
    // The answer checkToolConnectionStatus() gives; set it before the screen asks.
    bool toolConnected = true;
    std::function<void(const QString &graphName, bool readOnly)> draw;
    std::function<void(const QStringList &arguments)> onAddDevice;
    std::function<void(const QStringList &arguments)> onAddTool;

    Q_INVOKABLE void initializeTopologyGraph() { requestDrawing(QStringLiteral("graph"), false); }
    Q_INVOKABLE void initializeMaintenanceGraph() { requestDrawing(QStringLiteral("maintenanceGraph"), true); }
    Q_INVOKABLE void addDevice(const QString &pluginUuid, const QString &linkPluginUuid, const QString &reference,
        const QString &opType, const QString &opRev)
    {
        const QStringList arguments { pluginUuid, linkPluginUuid, reference, opType, opRev };
        // Empty arguments keep their commas: a, b and c with no type or revision give
        // "addDevice(a,b,c,,)".
        record(QStringLiteral("addDevice(%1)").arg(arguments.join(QLatin1Char(','))));
        if (onAddDevice)
            onAddDevice(arguments);
    }
    Q_INVOKABLE void addTool(const QString &pluginUuid, const QString &deviceUid, const QString &reference)
    {
        const QStringList arguments { pluginUuid, deviceUid, reference };
        record(QStringLiteral("addTool(%1)").arg(arguments.join(QLatin1Char(','))));
        if (onAddTool)
            onAddTool(arguments);
    }
    Q_INVOKABLE bool deleteDevice(const QString &objectId)
    {
        // Reports success without removing anything, as there is no deletion hook.
        record(QStringLiteral("deleteDevice(%1)").arg(objectId));
        return true;
    }
    Q_INVOKABLE bool deleteTool(const QString &objectId)
    {
        record(QStringLiteral("deleteTool(%1)").arg(objectId));
        return true;
    }
    Q_INVOKABLE void setConfigChanged()
    {
        record(QStringLiteral("setConfigChanged()"));
        m_configChanged = true;
        emit sigConfigChanged();
    }
    Q_INVOKABLE bool checkToolConnectionStatus(const QString &objectId)
    {
        record(QStringLiteral("checkToolConnectionStatus(%1)").arg(objectId));
        return toolConnected;
    }
    // Kept apart from calls, so log lines neither count in count() nor emit called().
    Q_INVOKABLE void log(const QString &line) { logLines.append(line); }
    Q_INVOKABLE QString getCurrentISO639LngCode() const { return QStringLiteral("en"); }

    // Matches by prefix: "addDevice(" counts added devices, while "add" counts tools as well.
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &call : calls)
            n += call.startsWith(prefix) ? 1 : 0;
        return n;
    }
    QStringList logLines;

signals:
    void sigConfigChanged();
    void called(const QString &call);

private:
    void requestDrawing(const QString &graphName, bool readOnly)
    {
        // Recorded at once, although the drawing follows later: seeing "draw(graph)" in calls does
        // not mean that the hook has run.
        record(QStringLiteral("draw(%1)").arg(graphName));
        // The page asks from its completion, before the engine lists it among its roots.
        QMetaObject::invokeMethod(
            this, [this, graphName, readOnly] {
                // Looked up on delivery, so a hook set after the request still serves it. With
                // this object as context, the request is dropped if the object is destroyed first.
                if (draw)
                    draw(graphName, readOnly);
            },
            Qt::QueuedConnection);
    }
    void record(const QString &call)
    {
        // Stored before the signal, so that a handler of called() already finds the call in
        // count().
        calls.append(call);
        emit called(call);
    }

    bool m_configChanged = false;
};

} // namespace WorkplaceTest
