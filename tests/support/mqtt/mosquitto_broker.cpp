/*
 * Drives the real mosquitto programs as child processes, so tests run against a true broker. The
 * broker class writes a configuration into its own folder, starts mosquitto on loopback ports and
 * waits for the log line that says it runs. The subscriber class runs mosquitto_sub and turns its
 * output lines into messages, while mosquittoPublish() runs mosquitto_pub once per message. Users,
 * access rules and TLS settings take effect through the configuration, which is written anew at
 * each start attempt.
 */
#include <test_support/mqtt/mosquitto_broker.h>

#include <test_support/free_ports.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <unistd.h>

namespace StationTest {

namespace {

//! Lines of the format given to mosquitto_sub: retain flag, payload in hex
//! (a space for none, so the items stay in place) and the topic, which may
//! hold spaces itself.
constexpr char c_messageFormat[] = "MSG %r %x %t";

} // namespace

MosquittoBroker::MosquittoBroker()
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The log grows over all runs of this object, so startOnce() has to remember where its own run
    // begins.
    QObject::connect(&m_process, &QProcess::readyRead, [this] { m_log += m_process.readAll(); });
}

MosquittoBroker::~MosquittoBroker()
{
    stop();
}

bool MosquittoBroker::writeConfiguration()
{
    QFile file(m_dir.filePath(QStringLiteral("mosquitto.conf")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write %1").arg(file.fileName());
        return false;
    }
    // Declared after the file, so it is destroyed and flushed before the file closes. The
    // configuration is therefore complete on disk when this method returns.
    QTextStream out(&file);
    // As root the broker would otherwise switch to the user "mosquitto",
    // who cannot read the test's folder.
    if (::geteuid() == 0)
        out << "user root\n";
    // The folder belongs to this object and not to one run, so what the broker saved is found
    // again after stop() and start().
    if (m_persistent)
        out << "persistence true\n"
            << "persistence_location " << QDir(m_dir.path()).absolutePath() << "/\n";
    else
        out << "persistence false\n";
    out
        // Standard error is not buffered: the "running" line comes at once.
        << "log_dest stderr\n"
        << "log_type error\nlog_type warning\nlog_type notice\nlog_type information\n"
        << "per_listener_settings true\n";
    // A negative limit writes no line and leaves the broker at its own default.
    if (m_maxQueuedMessages >= 0)
        out << "max_queued_messages " << m_maxQueuedMessages << "\n";
    // The order of lines matters from here on: with per_listener_settings, access settings belong
    // to the listener named above them. The password file and the access rules thus govern the
    // plain port only.
    out << "listener " << m_port << " 127.0.0.1\n";
    if (m_passwordFile.isEmpty())
        out << "allow_anonymous true\n";
    else
        out << "allow_anonymous false\n"
            << "password_file " << m_passwordFile << "\n";
    if (!m_accessRules.isEmpty()) {
        const QString rulesPath = m_dir.filePath(QStringLiteral("acl"));
        QFile rules(rulesPath);
        if (!rules.open(QIODevice::WriteOnly | QIODevice::Truncate) || rules.write(m_accessRules.toUtf8()) < 0) {
            m_error = QStringLiteral("cannot write %1").arg(rulesPath);
            return false;
        }
        out << "acl_file " << rulesPath << "\n";
    }
    // The second listener comes last and carries its own access line, so clients on the TLS port
    // need no password even when users were added.
    if (m_tlsPort != 0) {
        out << "listener " << m_tlsPort << " 127.0.0.1\n"
            << "allow_anonymous true\n"
            << "cafile " << m_tls.caCertificatePath << "\n"
            << "certfile " << m_tls.certificatePath << "\n"
            << "keyfile " << m_tls.keyPath << "\n"
            << "require_certificate " << (m_tls.requireCertificate ? "true" : "false") << "\n";
    }
    return true;
}

bool MosquittoBroker::addUser(const QString &userName, const QString &password)
{
    const QString file = m_dir.filePath(QStringLiteral("passwords"));
    QStringList arguments { QStringLiteral("-b"), file, userName, password };
    // The -c option creates the file and overwrites an existing one, so it is passed for the first
    // user only; otherwise each new user would wipe out the ones before.
    if (!QFile::exists(file))
        arguments.prepend(QStringLiteral("-c"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("mosquitto_passwd"), arguments);
    if (!process.waitForFinished(c_eventuallyMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        m_error = QStringLiteral("mosquitto_passwd failed: ") + QString::fromLocal8Bit(process.readAll())
            + process.errorString();
        return false;
    }
    // Set only on success. From the next start() on, the plain listener then refuses anonymous
    // clients.
    m_passwordFile = file;
    return true;
}

bool MosquittoBroker::start()
{
    if (isRunning())
        return true;
    // A port found free may be taken by another test before the broker
    // binds it: choose again then, unless the ports were handed out to
    // clients already.
    const bool portsKnown = m_port != 0;
    // Known ports get one try, since clients may already hold them. This includes a restart after
    // stop(), which binds the same ports again. Otherwise up to five tries each pick new ports.
    for (int attempt = 0; attempt < (portsKnown ? 1 : 5); ++attempt) {
        if (!portsKnown) {
            // A second port is needed only when a certificate is set; with one port m_tlsPort
            // becomes 0 and no TLS listener is written.
            const QList<quint16> ports = freeStationPorts(m_tls.certificatePath.isEmpty() ? 1 : 2);
            if (ports.isEmpty())
                continue;
            m_port = ports.first();
            m_tlsPort = ports.size() > 1 ? ports.at(1) : 0;
        }
        if (startOnce())
            return true;
    }
    return false;
}

bool MosquittoBroker::startOnce()
{
    m_error.clear();
    if (!m_dir.isValid() || !writeConfiguration())
        return false;
    // The search for " running" starts here, or the line of an earlier run would pass for this
    // one.
    const int logStart = m_log.size();
    m_process.start(
        QStringLiteral("mosquitto"), { QStringLiteral("-c"), m_dir.filePath(QStringLiteral("mosquitto.conf")) });
    if (!m_process.waitForStarted(c_eventuallyMs)) {
        m_error = QStringLiteral("mosquitto did not start: ") + m_process.errorString();
        return false;
    }
    // The broker says it runs once every listener is open.
    const bool running
        = waitUntil([&] { return m_process.state() != QProcess::Running || m_log.indexOf(" running", logStart) >= 0; });
    // The wait also ends when the process dies, for example because a port was taken, so the state
    // is checked again. start() may then try other ports.
    if (!running || m_process.state() != QProcess::Running) {
        m_error = QStringLiteral("mosquitto did not come up: ") + QString::fromLocal8Bit(m_log.mid(logStart));
        // Ends a broker that is up but never reported that it runs; m_process has to be free for
        // the next attempt.
        stop();
        return false;
    }
    return true;
}

void MosquittoBroker::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks first, so the broker can shut down in order and save its persistent data; kill()
    // follows only if it does not end in time.
    m_process.terminate();
    if (!m_process.waitForFinished(c_eventuallyMs)) {
        m_process.kill();
        m_process.waitForFinished(c_eventuallyMs);
    }
    m_log += m_process.readAll();
}

MosquittoSubscriber::MosquittoSubscriber(
    quint16 port, const QString &topic, int qos, QObject *parent, const QStringList &options)
    : QObject(parent)
{
    start(port, topic, qos, options);
}

MosquittoSubscriber::MosquittoSubscriber(quint16 port, const QString &topic, const QString &clientId, QObject *parent)
    : QObject(parent)
{
    // The -c option turns off the clean session and -i fixes the client id. The broker then keeps
    // the subscription while no subscriber runs, and a later one with the same id receives the QoS
    // 1 messages queued meanwhile.
    start(port, topic, 1, { QStringLiteral("-c"), QStringLiteral("-i"), clientId });
}

void MosquittoSubscriber::start(quint16 port, const QString &topic, int qos, const QStringList &options)
{
    // Debug lines and messages have to arrive in one stream, because readOutput() looks for both.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_process, &QProcess::readyRead, this, &MosquittoSubscriber::readOutput);
    // mosquitto_sub flushes its messages but not its debug lines, which
    // tell when the subscription holds: line-buffer its output.
    m_process.start(QStringLiteral("stdbuf"),
        QStringList { QStringLiteral("-oL"), QStringLiteral("mosquitto_sub"), QStringLiteral("-h"),
            QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port), QStringLiteral("-t"), topic,
            QStringLiteral("-q"), QString::number(qos), QStringLiteral("-d"), QStringLiteral("-F"),
            QString::fromLatin1(c_messageFormat) }
            + options);
}

MosquittoSubscriber::~MosquittoSubscriber()
{
    // stdbuf replaces itself with mosquitto_sub, so the kill reaches the subscriber itself. It
    // leaves without an MQTT DISCONNECT.
    m_process.kill();
    m_process.waitForFinished(c_eventuallyMs);
}

void MosquittoSubscriber::readOutput()
{
    const QByteArray data = m_process.readAll();
    m_output += data;
    // A read may end in the middle of a line; the rest stays here until its newline arrives.
    m_pending += data;
    int end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        QByteArray line = m_pending.left(end);
        if (line.endsWith('\r'))
            line.chop(1);
        m_pending.remove(0, end + 1);
        if (line.contains("received SUBACK")) {
            m_subscribed = true;
        } else if (line.startsWith("MSG ")) {
            // Only the first two spaces after the tag separate fields, so the topic keeps its own.
            // "MSG 1 6869 a b" gives flagEnd 5 and payloadEnd 10: retained, payload "hi", topic "a
            // b". Two spaces in a row give an empty payload.
            const int flagEnd = line.indexOf(' ', 4);
            const int payloadEnd = flagEnd < 0 ? -1 : line.indexOf(' ', flagEnd + 1);
            if (payloadEnd < 0)
                continue;
            Message message;
            message.retained = line.mid(4, flagEnd - 4) == "1";
            message.payload = QByteArray::fromHex(line.mid(flagEnd + 1, payloadEnd - flagEnd - 1));
            message.topic = QString::fromUtf8(line.mid(payloadEnd + 1));
            // Stored before the signal, so a slot already finds the message in the list.
            m_messages.append(message);
            Q_EMIT messageArrived();
        }
    }
}

bool MosquittoSubscriber::waitUntilSubscribed()
{
    // An ended process stops the wait early, and the second test turns that into false unless the
    // subscription was confirmed before.
    return waitUntil([this] { return m_subscribed || m_process.state() == QProcess::NotRunning; }) && m_subscribed;
}

bool MosquittoSubscriber::waitForMessages(int count)
{
    // The count is the total held in m_messages, not the number of messages still to come.
    return waitUntil([&] { return m_messages.size() >= count; });
}

bool mosquittoPublish(
    quint16 port, const QString &topic, const QByteArray &payload, int qos, bool retain, QString *error)
{
    // With -s the payload is all of standard input sent as one message, so it may hold line breaks
    // and zero bytes that a command line could not carry.
    QStringList arguments { QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
        QString::number(port), QStringLiteral("-t"), topic, QStringLiteral("-q"), QString::number(qos),
        QStringLiteral("-s") };
    if (retain)
        arguments << QStringLiteral("-r");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("mosquitto_pub"), arguments);
    if (!process.waitForStarted(c_eventuallyMs)) {
        if (error)
            *error = process.errorString();
        return false;
    }
    process.write(payload);
    // mosquitto_pub reads until the end of its input; without closing the channel it would wait
    // until the timeout.
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(c_eventuallyMs);
    const bool ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok && error)
        *error = QString::fromLocal8Bit(process.readAll());
    if (!finished)
        process.kill();
    return ok;
}

} // namespace StationTest
