/*
 * Turns the scans received from the worker thread into bus commands, and USB notices into requests
 * to open or close the scanner's port. The constructor connects the messenger, makes the
 * instruction runner and declares the commands before startWorker(), because the worker's first
 * act is to ask for the USB subscription. Configuration commands fill the recorded patterns, the
 * login record and the text destination, which the two scan slots read. Scans and port requests
 * cross between the threads as queued signals, so the scan slots run on the service's thread.
 */
#include <barcode_reader/d_barcode_reader.h>

#include <barcode_reader/barcode_reader_worker.h>

#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>
#include <utilities/usb/d_usb_device.h>
#include <utilities/logging/d_utilities_log.h>

#include <QRegularExpressionMatch>

const QUuid DBarcodeReader::Id(QStringLiteral("{eca66712-9618-4455-9bdc-7f569f013a9d}"));
const QUuid DBarcodeReader::UsbServiceId(QStringLiteral("{bda37598-42df-4a9a-9786-06da1d4815b6}"));

namespace {
// Keys of the configuration data. Patterns and logins are stored as whole maps, so the same keys
// serve when a command is checked and when a scan is sent.
const QString c_pattern = QStringLiteral("pattern");
const QString c_destination = QStringLiteral("destination");
const QString c_commandName = QStringLiteral("commandName");
const QString c_commandParameter = QStringLiteral("commandParameter");
const QString c_rawData = QStringLiteral("rawData");
} // namespace

DBarcodeReader::DBarcodeReader(const QString &commandPrefix, QObject *parent)
    : QObject(parent)
    , m_myUuid(Id)
{
    setObjectName(QStringLiteral("BarcodeReader"));

    // A messenger takes its announced name from its parent's; only the shared
    // pointer deletes it.
    m_messenger = DMessenger::createAndInitMessenger(objectName(), m_myUuid, this);
    // Without a messenger or a manager connection the constructor stops early: no worker is
    // started, and the destructor finds a null m_workerThread.
    if (!m_messenger) {
        D_LOG(critical) << "ERROR: Failure to allocate the messenger pointer";
        return;
    }
    if (!m_messenger->connectToManager())
        return;

    m_instructionRunner = new DInstructionRunner(m_messenger, this);

    m_messenger->declareCommand(QStringLiteral("RecordCommand"),
                                DMessenger::CommandHandler(this, &DBarcodeReader::cmdRecordCommand));
    m_messenger->declareCommand(QStringLiteral("SetTextDestination"),
                                DMessenger::CommandHandler(this, &DBarcodeReader::cmdSetTextDestination));
    m_messenger->declareCommand(QStringLiteral("SetLoginPattern"),
                                DMessenger::CommandHandler(this, &DBarcodeReader::cmdSetLoginPattern));
    declareUsbCommands(m_messenger);

    startWorker(commandPrefix);
}

void DBarcodeReader::startWorker(const QString &commandPrefix)
{
    m_workerThread = new QThread;
    m_workerThread->setObjectName(objectName() + QStringLiteral("Thread"));

    // No parent is given, because moveToThread() refuses an object that has one. The worker is
    // deleted through the finished connection below, or by the delete on the failure path.
    auto *worker = new BarcodeReader(commandPrefix);
    worker->setObjectName(objectName() + QStringLiteral("Worker"));

    // Queued delivery runs each slot in the receiver's thread, whichever thread emits. The
    // connections are made before start(), so the started signal cannot be missed.
    const auto type = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);
    int errorCode = 0;
    if (!connect(m_workerThread, &QThread::started, worker, &BarcodeReader::sltThreadStarted, type))
        errorCode |= 0x01;
    // A queued call would be posted to a thread whose event loop has already
    // ended and never run, leaving the worker and its open port behind. Called
    // directly on the finishing thread, deleteLater is honoured before it exits.
    if (!connect(m_workerThread, &QThread::finished, worker, &QObject::deleteLater,
                 static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection)))
        errorCode |= 0x02;
    if (!connect(worker, &BarcodeReader::sigReceiveBarcodeCommand, this, &DBarcodeReader::sltReceiveBarcodeCommand,
                 type))
        errorCode |= 0x04;
    if (!connect(worker, &BarcodeReader::sigReceiveBarcodeText, this, &DBarcodeReader::sltReceiveBarcodeText, type))
        errorCode |= 0x08;
    if (!connect(worker, &BarcodeReader::sigUSBServiceSubscribe, this, &DBarcodeReader::sltUSBServiceSubscribe, type))
        errorCode |= 0x10;
    if (!connect(this, &DBarcodeReader::sigReaderConnected, worker, &BarcodeReader::sltReaderConnected, type))
        errorCode |= 0x20;
    if (!connect(this, &DBarcodeReader::sigReaderDisconnected, worker, &BarcodeReader::sltReaderDisconnected, type))
        errorCode |= 0x40;

    // Each failed connection sets its own bit and the rest are still tried: failures of the
    // command signal (0x04) and the subscription signal (0x10) are logged together as 14, in
    // hexadecimal.
    if (errorCode != 0) {
        D_LOG(critical) << "ERROR: Failure to connect NFC Reader worker" << worker << "to" << this
                        << ", errorCode =" << QString::number(errorCode, 16);
        // The worker never reaches its thread, so nothing else would delete it.
        delete worker;
        // The thread object stays, never started. The destructor's wait() returns true for it at
        // once, so it is deleted there.
        return;
    }
    worker->moveToThread(m_workerThread);
    m_workerThread->start(QThread::InheritPriority);
}

DBarcodeReader::~DBarcodeReader()
{
    if (m_workerThread) {
        m_workerThread->quit();
        if (m_workerThread->wait(ThreadStopTimeout)) {
            // The worker went by deleteLater as the thread finished.
            delete m_workerThread.data();
        } else {
            // A thread still running cannot be deleted; it is left to end on its own.
            D_LOG(critical) << "ERROR: Failure to stop the BarcodeReader Thread";
        }
    }
}

bool DBarcodeReader::isFilled(const QVariantMap &data) const
{
    if (data.isEmpty())
        D_LOG(critical) << "ERROR: data received is empty";
    return !data.isEmpty();
}

bool DBarcodeReader::hasDestinationAndName(const QVariantMap &data) const
{
    const bool hasDestination = data.contains(c_destination);
    const bool hasName = data.contains(c_commandName);
    if (!hasDestination)
        D_LOG(critical) << "ERROR: data received does not contain destination";
    if (!hasName)
        D_LOG(critical) << "ERROR: data received does not contain commandName";
    return hasDestination && hasName;
}

void DBarcodeReader::cmdRecordCommand(const QUuid &sender, const QString &code, const QVariantMap &data)
{
    Q_UNUSED(sender) Q_UNUSED(code)
    if (!isFilled(data))
        return;
    if (!data.contains(c_pattern)) {
        D_LOG(critical) << "ERROR: data received does not contain pattern";
        return;
    }
    const QString pattern = data.value(c_pattern).toString();
    // The pattern text is the key, so a second record with the same text is refused and the first
    // keeps its destination and command.
    if (m_recordedCommands.contains(pattern)) {
        D_LOG(critical) << "ERROR: Barcode command already exist";
        return;
    }
    m_recordedCommands.insert(pattern, data);
}

void DBarcodeReader::cmdSetTextDestination(const QUuid &sender, const QString &code, const QVariantMap &data)
{
    Q_UNUSED(sender) Q_UNUSED(code)
    if (!isFilled(data))
        return;
    if (!hasDestinationAndName(data))
        return;
    const QUuid destination = data.value(c_destination).toUuid();
    const QString name = data.value(c_commandName).toString();
    if (destination.isNull()) {
        D_LOG(critical) << "ERROR: data received does not contain a valid destination UUID";
        if (name.isEmpty())
            D_LOG(critical) << "ERROR: data received does not contain a valid commandName";
        return;
    }
    if (name.isEmpty()) {
        D_LOG(critical) << "ERROR: data received does not contain a valid commandName";
        return;
    }
    // Both are replaced together after the checks, so a refused command leaves the former pair in
    // use. Until the first success the id is null and sltReceiveBarcodeText() drops plain text.
    m_textDestination = destination;
    m_textCommandName = name;
}

void DBarcodeReader::cmdSetLoginPattern(const QUuid &sender, const QString &code, const QVariantMap &data)
{
    Q_UNUSED(sender) Q_UNUSED(code)
    if (!isFilled(data))
        return;
    // Refusals are gathered rather than returned at once, so that the log can name several reasons
    // for one command. Missing keys end the checks before the values are read.
    bool refused = false;
    if (!data.contains(c_pattern)) {
        D_LOG(critical) << "ERROR: data received does not contain pattern";
        refused = true;
    }
    if (!hasDestinationAndName(data))
        return;
    if (refused)
        return;

    QRegularExpression expression;
    const QString pattern = data.value(c_pattern).toString();
    if (pattern.isEmpty()) {
        D_LOG(critical) << "ERROR: data received contains an empty pattern";
        refused = true;
    } else {
        // The added parentheses keep an alternation such as A|B whole between the anchors and make
        // the login group 1. For the pattern U(\d+) the expression takes "U42" plus CR LF and
        // captures "U42". The pattern's own groups move up by one, so a numbered back reference
        // must count from 2.
        expression.setPattern(QStringLiteral("^(") + pattern + QStringLiteral(")\r\n$"));
        if (!expression.isValid()) {
            D_LOG(critical) << "ERROR: data received does not contain a valid pattern :" << expression.errorString();
            refused = true;
        }
    }
    if (data.value(c_destination).toUuid().isNull()) {
        D_LOG(critical) << "ERROR: data received does not contain a valid destination UUID";
        refused = true;
    }
    if (data.value(c_commandName).toString().isEmpty()) {
        D_LOG(critical) << "ERROR: data received does not contain a valid commandName";
        return;
    }
    if (refused)
        return;
    // Reached only when every check has passed, so the expression and the record belong together
    // and a refusal leaves the former login in force.
    m_loginExpression = expression;
    m_loginRecord = data;
}

void DBarcodeReader::sltReceiveBarcodeCommand(QString command)
{
    // The line end is trimmed for matching only, so a pattern may end in $; rawData carries the
    // scan untrimmed.
    const QString trimmed = command.trimmed();
    for (auto record = m_recordedCommands.cbegin(); record != m_recordedCommands.cend(); ++record) {
        // One expression object is given each recorded pattern in turn. A pattern that does not
        // compile yields no match and is passed over.
        m_commandExpression.setPattern(record.key());
        const QRegularExpressionMatch match = m_commandExpression.match(trimmed);
        if (!match.hasMatch())
            continue;
        QVariantMap data;
        data.insert(c_rawData, command);
        // The list is indexed by group number and holds an empty string for an unnamed group. With
        // the pattern GO(\d+)-(?<unit>\w+) the command GO12-A gives param0 = GO12-A, param1 = 12
        // and unit = A.
        const QStringList names = m_commandExpression.namedCaptureGroups();
        for (int group = 0; group <= m_commandExpression.captureCount(); ++group) {
            const QString name = group < names.size() ? names.at(group) : QString();
            data.insert(name.isEmpty() ? QStringLiteral("param") + QString::number(group) : name,
                        match.captured(group));
        }
        const QUuid destination = QUuid::fromString(record.value().value(c_destination).toString());
        m_messenger->sendACommand(destination, record.value().value(c_commandName).toString(), data);
    }
}

void DBarcodeReader::sltReceiveBarcodeText(QString text)
{
    // The text is empty when, for instance, the scan begins with a zero byte, since decoding stops
    // there.
    if (text.isEmpty())
        return;
    QUuid destination;
    QString commandName;
    QVariantMap data;
    // Until a login pattern has been accepted no scan is a login, so plain
    // text reaches its destination from the start.
    const QRegularExpressionMatch login = m_loginRecord.isEmpty() || !m_loginExpression.isValid()
                                              ? QRegularExpressionMatch()
                                              : m_loginExpression.match(text);
    // A default-made match reports no match, so a missing login record leads to the text branch.
    // So does a scan handed over by the quiet gap, because it has no CR LF and the expression
    // demands one.
    if (login.hasMatch()) {
        destination = m_loginRecord.value(c_destination).toUuid();
        commandName = m_loginRecord.value(c_commandName).toString();
        const QString key = m_loginRecord.contains(c_commandParameter)
                                ? m_loginRecord.value(c_commandParameter).toString()
                                : QStringLiteral("login");
        data.insert(key, login.captured(1));
    } else {
        destination = m_textDestination;
        commandName = m_textCommandName;
        data.insert(QStringLiteral("text"), text);
    }
    if (destination.isNull() || commandName.isEmpty())
        return;
    data.insert(c_rawData, text);
    m_messenger->sendACommand(destination, commandName, data);
}

void DBarcodeReader::sltUSBServiceSubscribe(QVariantMap params)
{
    if (!m_instructionRunner) {
        D_LOG(critical) << "ERROR: Failure to get the instructionRunner pointer";
        return;
    }
    if (params.isEmpty())
        return;
    // The reply comes to rcvUSBDevicePath(). One without success or a device opens nothing; a
    // later usbConnect notice takes the same path through sendReaderConnect().
    m_instructionRunner->sendAnInstruction(UsbServiceId, QStringLiteral("subscribe"), params,
                                           DReplyCallback(this, &DBarcodeReader::rcvUSBDevicePath),
                                           SubscribeTimeout, DErrorCallback());
}

bool DBarcodeReader::sendReaderConnect(const QVariantMap &data)
{
    if (!data.value(QStringLiteral("cmd_success")).toBool())
        return false;
    const QString usbDevKey = QString::fromLatin1(DUsbDeviceKeys::usbDev);
    if (!data.contains(usbDevKey))
        return false;
    const QVariant value = data.value(usbDevKey);
    const DUsbDevice device = value.canConvert<DUsbDevice>() ? value.value<DUsbDevice>() : DUsbDevice();
    // A register line may list a device's sysfs node before its /dev node;
    // the port is the entry under /dev, else the first one.
    const QString port = device.portPath();
    if (port.isEmpty())
        return false;
    // Kept for onUsbDisconnect(), which closes the port only for this device. It is stored on the
    // request: the worker opens the port later, on its own thread, and reports no result back.
    m_device = device;
    emit sigReaderConnected(port);
    return true;
}

bool DBarcodeReader::rcvUSBDevicePath(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    return sendReaderConnect(reply);
}

void DBarcodeReader::onUsbConnect(const QUuid &sender, const QString &code, const QVariantMap &data)
{
    // Any endpoint may send a Command: only the service's word opens a port.
    if (sender != UsbServiceId) {
        D_LOG(critical) << "WARNING: Barcode reader:" << code << "ignored from" << sender;
        return;
    }
    sendReaderConnect(data);
}

void DBarcodeReader::onUsbDisconnect(const QUuid &sender, const QString &code, const QVariantMap &data)
{
    if (sender != UsbServiceId) {
        D_LOG(critical) << "WARNING: Barcode reader:" << code << "ignored from" << sender;
        return;
    }
    // The service tells every subscriber of a device that leaves; another
    // device leaving leaves the scanner's port as it is.
    const QVariant value = data.value(QString::fromLatin1(DUsbDeviceKeys::usbDev));
    const DUsbDevice device = value.canConvert<DUsbDevice>() ? value.value<DUsbDevice>() : DUsbDevice();
    // The isEmpty() test comes first because a notice without a device yields a default one, which
    // could equal a cleared m_device. It also makes a second notice of the same departure do
    // nothing.
    if (m_device.isEmpty() || !(device == m_device)) {
        D_LOG(debug) << "Barcode reader:" << code << "of another device than the scanner's:" << device;
        return;
    }
    m_device = DUsbDevice();
    emit sigReaderDisconnected();
}
