#include <trace/d_traces_manager.h>

#include <trace/d_trace.h>
#include <comm/d_udp_socket.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/json/json_tools.h>
#include <trace/log_file_manager.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <trace/syslog_client.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QSemaphore>
#include <QSharedPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

// The trace index of the process; the first traced message gets 1.
std::atomic<quint64> s_traceCounter { 0 };

// Set while this thread hands a datagram to the UDP socket: whatever the
// socket reports or logs then is not sent again.
thread_local bool t_insideUdpSend = false;

const QString c_fileHeader = QStringLiteral("Index;Time;Thread;Object;File;Line;Message");
const QString c_applicationWord = QStringLiteral("Halvo_Corvel");

/*!
 * The host as the header of a syslog line can carry it: one word, "-" when
 * there is none (a fresh station has no workplace name). Receivers cut the
 * header at blanks, so a blank inside the name would shift every field
 * after it; the record keeps the name as it is.
 */
/*!
 * Whether \a codePoint changes how a line reads without being seen: the
 * bidirectional controls and the other format characters, the line and
 * paragraph separators, DEL and the C1 controls. A right-to-left override
 * in a peer's text would make an event line read otherwise.
 */
bool readsOtherwise(uint codePoint)
{
    if (codePoint == 0x7F || (codePoint >= 0x80 && codePoint <= 0x9F))
        return true;
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Other_Format || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

/*!
 * \a text with every character readsOtherwise() gives written as a JSON
 * escape, \uXXXX (a surrogate pair beyond the first plane), as the record
 * writes control characters: a reader of the record gets them back as they
 * were.
 */
QString withFormatCharactersEscaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        const bool pair = unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const uint codePoint = pair ? QChar::surrogateToUcs4(unit, text.at(i + 1)) : unit.unicode();
        const int units = pair ? 2 : 1;
        if (!readsOtherwise(codePoint)) {
            escaped.append(text.midRef(i, units));
        } else {
            for (int u = 0; u < units; ++u)
                escaped += QStringLiteral("\\u%1").arg(uint(text.at(i + u).unicode()), 4, 16, QLatin1Char('0'));
        }
        i += units - 1;
    }
    return escaped;
}

QString syslogHostField(const QString &hostName)
{
    const QString simplified = hostName.simplified();
    if (simplified.isEmpty())
        return QStringLiteral("-");
    return withFormatCharactersEscaped(QString(simplified).replace(QLatin1Char(' '), QLatin1Char('_')));
}
const QString c_undefined = QStringLiteral("Undefined");
const QString c_securityMarker = QStringLiteral("[SECURITY]");
const QString c_securitySeparator = QStringLiteral(";\t");
//% "Security log"
const char *const c_serviceSecurityLogger = QT_TRID_NOOP("DTracesManager_SecurityLogger");
//% "Syslog client"
const char *const c_serviceSyslog = QT_TRID_NOOP("DTracesManager_Syslog");
//% "Unknown service"
const char *const c_serviceUnknown = QT_TRID_NOOP("DTracesManager_UnknownService");
constexpr qint64 c_minimumSecurityLogSize = 4096;

QString utcTimestamp()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

void writeToStandardOutput(const QString &line)
{
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QString levelOfType(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return DTrace::logLevelDebug();
    case QtInfoMsg:
        return DTrace::logLevelInfo();
    case QtWarningMsg:
        return DTrace::logLevelWarning();
    case QtCriticalMsg:
        return DTrace::logLevelError();
    case QtFatalMsg:
        return DTrace::logLevelFatal();
    }
    return QString();
}

QString describeCurrentThread()
{
    const QThread *thread = QThread::currentThread();
    if (!thread)
        return QStringLiteral("nullptr");
    return QStringLiteral("%1(0x%2, name = \"%3\")")
        .arg(QString::fromLatin1(thread->metaObject()->className()),
             QString::number(quintptr(thread), 16), thread->objectName());
}

// Whether \a category is one of the station's own: "station" or a name below
// it ("station.pdfdoc"). The layers below the libraries log through such
// categories, since the station's log statement lives above them.
bool isStationCategory(const char *category)
{
    return category && (qstrcmp(category, "station") == 0 || qstrncmp(category, "station.", 8) == 0);
}

// A line of one of the station's categories holds its text alone: it gets
// the items of the station's log statement (time, thread, object, file,
// line), its category standing for the object, so that the log file's
// columns and the trace's fields read it as any other line.
QString asStatementLine(const QMessageLogContext &context, const QString &message)
{
    return QStringLiteral("\n%1 ;\tThread = %2 ;\tThis = %3 ;\t%4 ;\t%5 ;\t%6")
        .arg(getDate(), describeCurrentThread(), QString::fromLatin1(context.category),
             context.file ? QString::fromUtf8(context.file) : QString(), QString::number(context.line), message);
}

// Warnings of the Qt and QML run time that say nothing to the station's
// users. Each of the first three must be the whole message, on one line:
//   ^.*TypeError: Cannot (read property|call method) '.*' of null$
//   ^.*Binding loop detected for property .*$
//   ^.*QSqlDatabasePrivate::removeDatabase: connection 'qt_sql_default_connection' is still in use, all queries will cease to work..*$
// They are matched as plain text, not with regular expressions: the handler
// stays installed until the manager goes, and static destructors that run
// before it still warn (a database connection still in use is a common
// one) when the regular expression engine's own globals are already gone.
bool isHarmlessWarning(const QString &message)
{
    if (message.contains(QLatin1String("Creating a fake screen in order for Qt not to crash")))
        return true;

    // As "^.*…$" reads it: no line feed but a last one, which "$" allows.
    QStringView line(message);
    if (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    if (line.contains(QLatin1Char('\n')))
        return false;

    static const QLatin1String c_nullSuffix("' of null");
    if (line.endsWith(c_nullSuffix)) {
        const qsizetype suffixStart = line.size() - c_nullSuffix.size();
        for (const QLatin1String prefix :
             { QLatin1String("TypeError: Cannot read property '"), QLatin1String("TypeError: Cannot call method '") }) {
            const qsizetype found = line.indexOf(prefix);
            if (found >= 0 && found + prefix.size() <= suffixStart)
                return true;
        }
    }
    if (line.contains(QLatin1String("Binding loop detected for property ")))
        return true;
    static const QLatin1String c_databaseInUse(
        "QSqlDatabasePrivate::removeDatabase: connection 'qt_sql_default_connection' is still in use, all queries "
        "will cease to work");
    const qsizetype found = line.indexOf(c_databaseInUse);
    return found >= 0 && found + c_databaseInUse.size() < line.size();
}

// "<prefix>yyyy-MM-dd_hh-mm-ss-zzz.log", checked as plain text for the same
// reason as the harmless warnings: a trace of the last moments may start a
// new file.
bool isTraceFileName(const QString &name, const QString &prefix)
{
    static const QLatin1String c_stampForm("0000-00-00_00-00-00-000");
    static const QLatin1String c_extension(".log");
    if (name.size() != prefix.size() + c_stampForm.size() + c_extension.size() || !name.startsWith(prefix)
        || !name.endsWith(c_extension))
        return false;
    for (int index = 0; index < c_stampForm.size(); ++index) {
        const QChar character = name.at(prefix.size() + index);
        const bool digitWanted = c_stampForm.at(index) == QLatin1Char('0');
        const bool digit = character >= QLatin1Char('0') && character <= QLatin1Char('9');
        if (digitWanted ? !digit : character != c_stampForm.at(index))
            return false;
    }
    return true;
}

// Whether the end of the application object is to stop the log writers.
std::atomic<bool> s_stopAtApplicationEnd { false };

// Runs while the application object is destroyed: a program that never
// called prepareShutdown() still finds its writers stopped, with what they
// held written, before Qt's own parts go.
void stopWritersAtApplicationEnd()
{
    s_stopAtApplicationEnd.store(false);
    DTracesManager::instance().prepareShutdown();
}

} // namespace

const QStringList DTracesManager::c_availableLogLevels { DTrace::logLevelDebug(), DTrace::logLevelVerbose(),
    DTrace::logLevelInfo(), DTrace::logLevelUser(), DTrace::logLevelWarning(), DTrace::logLevelError(),
    DTrace::logLevelCritical(), DTrace::logLevelFatal() };

const QString DTracesManager::c_securityBackupCountKey = QStringLiteral("maxLogFileBackupCount");

struct DTracesManager::Trace
{
    QDateTime time;
    QString level;
    QString thread;
    QString object;
    QString file;
    int line = 0;
    QString function;
    QString text;
};

DTracesManager &DTracesManager::instance()
{
    static DTracesManager handler;
    return handler;
}

DTracesManager::DTracesManager()
    : m_hostName(c_undefined)
    , m_userName(c_undefined)
    , m_userGroup(c_undefined)
{
}

DTracesManager::~DTracesManager()
{
    // Messages of the process's last moments go to Qt's own output.
    qInstallMessageHandler(nullptr);
    // Normally prepareShutdown() has stopped them already.
    stopWriters();
}

void DTracesManager::init(const QVariantMap &settings)
{
    DTraceSettings::Changes changes;
    QString baseName;
    int maxSize = 0;
    int maxCount = 0;
    qint64 maxTotalSize = 0;
    {
        QMutexLocker locker(&m_lock);
        changes = m_settings.apply(settings);
        baseName = m_settings.logFileBaseName;
        maxSize = m_settings.logFileMaxSize;
        maxCount = m_settings.logFileMaxCount;
        maxTotalSize = m_settings.logFileMaxTotalSize;
    }
    {
        QMutexLocker locker(&m_fileLock);
        m_logFileBaseName = baseName;
        m_logFileMaxSize = maxSize;
        m_logFileMaxCount = maxCount;
        m_logFileMaxTotalSize = maxTotalSize;
        if (changes.logFileBaseNameGiven)
            startNewLogFileLocked();
    }

    // The messages come last, with no lock held: once the handler is
    // installed they come back here.
    QStringList messages;
    if (changes.udpOutputRequested)
        startUdpOutput(&messages);
    for (const QString &message : qAsConst(messages))
        D_PLAIN_LOG(info).noquote() << message;
}

void DTracesManager::startUdpOutput(QStringList *messages)
{
    QHostAddress host;
    int port = 0;
    {
        QMutexLocker locker(&m_lock);
        host = m_settings.udpDestinationHost;
        port = m_settings.udpDestinationPort;
        if (m_udpSocket) {
            messages->append(QStringLiteral("Active trace UDP output on %1:%2").arg(host.toString()).arg(port));
            return;
        }
    }

    auto *socket = new DUdpSocket(this);
    if (!socket->bind(QHostAddress::Any, 0)) {
        delete socket;
        D_LOG(warning) << "DTracesManager: Failed to bind UDP socket for traces output";
        return;
    }
    connect(socket, &DUdpSocket::errorOccurred, this, &DTracesManager::onErrorOccurred);
    {
        QMutexLocker locker(&m_lock);
        m_udpSocket = socket;
    }
    messages->append(QStringLiteral("Active trace UDP output on %1:%2").arg(host.toString()).arg(port));
}

void DTracesManager::addTrace(quint64 index, QtMsgType type, const QMessageLogContext &context,
                              const QString &message)
{
    Trace trace;
    trace.level = levelOfType(type);
    trace.file = context.file ? QString::fromUtf8(context.file) : QString();
    trace.function = context.function ? QString::fromUtf8(context.function) : QString();
    trace.line = context.line;
    trace.time = QDateTime::currentDateTime();

    // A log statement's items are separated by ";" and a tab: time, thread,
    // object, source path, line, text.
    const QStringList parts = message.split(QLatin1Char('\t'));
    if (parts.size() > 4) {
        trace.thread = QString(parts.at(1)).remove(QStringLiteral("Thread = ")).trimmed();
        trace.object = QString(parts.at(2)).remove(QStringLiteral("This = ")).trimmed();
    } else {
        trace.thread = describeCurrentThread();
        trace.object = c_undefined;
    }
    trace.text = parts.last().trimmed();
    for (const QString &word : c_availableLogLevels) {
        const QString prefix = word + QLatin1Char(':');
        if (trace.text.startsWith(prefix)) {
            trace.text.remove(prefix);
            trace.level = word;
            trace.text = trace.text.trimmed();
            break;
        }
    }

    bool standardOutput = false;
    bool displayed = false;
    DUdpSocket *udpSocket = nullptr;
    {
        QMutexLocker locker(&m_lock);
        standardOutput = m_settings.standardOutputActive;
        displayed = m_settings.displayLevels.contains(trace.level);
        udpSocket = m_udpSocket;
    }

    if (standardOutput)
        writeToStandardOutput(message);
    logInFile(index, message);
    if (udpSocket && !message.isEmpty() && !t_insideUdpSend)
        writeDatagram(trace);
    if (displayed)
        display(trace);
}

void DTracesManager::writeDatagram(const Trace &trace)
{
    QHostAddress host;
    quint16 port = 0;
    DUdpSocket *socket = nullptr;
    {
        QMutexLocker locker(&m_lock);
        host = m_settings.udpDestinationHost;
        port = quint16(m_settings.udpDestinationPort);
        socket = m_udpSocket;
    }
    const QByteArray datagram = QStringLiteral("%1;%2;%3;%4;%5;%6;%7;%8\n")
                                    .arg(trace.time.toString(QStringLiteral("hh:mm:ss.zzz")), trace.thread,
                                         trace.object, trace.file, QString::number(trace.line), trace.function,
                                         trace.level, trace.text)
                                    .toUtf8();
    auto send = [socket, datagram, host, port] {
        t_insideUdpSend = true;
        socket->writeDatagram(datagram, host, port);
        t_insideUdpSend = false;
    };
    // A socket is used on its own thread only; the socket lives as long as
    // the manager, and a datagram posted to it dies with it.
    if (QThread::currentThread() == socket->thread())
        send();
    else
        QMetaObject::invokeMethod(socket, send, Qt::QueuedConnection);
}

void DTracesManager::display(const Trace &trace)
{
    QMutexLocker locker(&m_lock);
    const QVariant entry = DTrace::toVariant(trace.time, trace.level, trace.text);
    m_displayList.append(entry);
    m_displayTimes.append(trace.time);

    int removed = 0;
    const qint64 ageLimitMs = (trace.time.toSecsSinceEpoch() - m_settings.displayTimeLimit) * 1000;
    while (!m_displayList.isEmpty() && m_displayList.size() == m_displayTimes.size()
           && m_displayTimes.first().toMSecsSinceEpoch() < ageLimitMs) {
        m_displayList.removeFirst();
        m_displayTimes.removeFirst();
        ++removed;
    }
    // A loop, not one removal: the limit may have been lowered meanwhile.
    while (m_displayList.size() > m_settings.displayNumberLimit) {
        m_displayList.removeFirst();
        m_displayTimes.removeFirst();
        ++removed;
    }
    if (m_displayCallback)
        m_displayCallback(m_displayList);
    // The entry appended goes first, then the oldest go: a removal may take it too.
    if (m_displayChangeCallback)
        m_displayChangeCallback(removed, entry);
}

QString DTracesManager::getConfig() const
{
    QMutexLocker locker(&m_lock);
    return m_settings.summary();
}

void DTracesManager::clearTraces()
{
    QMutexLocker locker(&m_lock);
    const int removed = m_displayList.size();
    m_displayList.clear();
    m_displayTimes.clear();
    if (m_displayCallback)
        m_displayCallback(m_displayList);
    if (m_displayChangeCallback)
        m_displayChangeCallback(removed, QVariant());
}

void DTracesManager::setDiffusionCallback(const DTraceDisplayCallback &callback)
{
    QMutexLocker locker(&m_lock);
    m_displayCallback = callback;
}

void DTracesManager::setDisplayChangeCallback(const DTraceDisplayChangeCallback &callback)
{
    QMutexLocker locker(&m_lock);
    m_displayChangeCallback = callback;
}

void DTracesManager::initLogFile()
{
    QMutexLocker locker(&m_fileLock);
    startNewLogFileLocked();
}

void DTracesManager::startNewLogFileLocked()
{
    if (m_logFileBaseName.isEmpty())
        return;
    m_currentLogFileName = m_logFileBaseName + QLatin1Char('_')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss-zzz")) + QStringLiteral(".log");
}

void DTracesManager::logInFile(quint64 index, const QString &message)
{
    QMutexLocker locker(&m_fileLock);
    if (m_currentLogFileName.isEmpty())
        return;

    const QFileInfo info(m_currentLogFileName);
    const qint64 size = info.exists() ? info.size() : 0;
    bool headerDue = size == 0;
    if (m_logFileMaxSize < size) {
        startNewLogFileLocked();
        headerDue = true;
    }

    QFile file(m_currentLogFileName);
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly | QIODevice::Text))
        return; // No report: the report would be a trace that fails the same way.
    if (headerDue)
        file.write(c_fileHeader.toUtf8() + '\n');
    file.write(QByteArray::number(index) + ';' + message.trimmed().toUtf8() + '\n');
    file.close();

    if (headerDue)
        removeOldTraceFilesLocked();
}

void DTracesManager::removeOldTraceFilesLocked()
{
    const QFileInfo base(m_logFileBaseName);
    const QString prefix = base.fileName() + QLatin1Char('_');
    QDir directory = base.absoluteDir();
    const QString current = QFileInfo(m_currentLogFileName).fileName();
    QStringList files;
    const QStringList names = directory.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (name != current && isTraceFileName(name, prefix))
            files.append(name);
    }
    // The local time stamps of the names sort like the files' starts.
    while (files.size() > m_logFileMaxCount - 1)
        directory.remove(files.takeFirst());
    // A station runs for years: what the kept files hold together is bounded too.
    qint64 total = QFileInfo(m_currentLogFileName).size();
    QList<qint64> sizes;
    for (const QString &name : qAsConst(files)) {
        sizes.append(QFileInfo(directory.filePath(name)).size());
        total += sizes.constLast();
    }
    while (!files.isEmpty() && total > m_logFileMaxTotalSize) {
        directory.remove(files.takeFirst());
        total -= sizes.takeFirst();
    }
}

void DTracesManager::initSecurityLogger(const QString &hostName, const DTraceTextGetter &userNameGetter,
                                        const DTraceTextGetter &groupGetter, const QVariantMap &settings)
{
    stopWriters();
    {
        QMutexLocker locker(&m_userLock);
        m_hostName = hostName;
        m_userNameGetter = userNameGetter;
        m_groupGetter = groupGetter;
    }
    refreshLoggedUser();

    bool ok = false;
    qint64 maxSize = settings.value(QStringLiteral("maxLogFileSize")).toLongLong(&ok);
    if (!ok)
        maxSize = -1;
    if (maxSize < c_minimumSecurityLogSize) {
        maxSize = PreConfiguration::getData(QStringLiteral("logger"))
                      .toMap()
                      .value(QStringLiteral("maxLogFileSize"))
                      .toLongLong();
        // Without any size every batch would move the file aside, and the
        // bounded ".bak" copies would soon drop the oldest events.
        if (maxSize <= 0)
            maxSize = DTraceSettings::c_defaultLogFileMaxSize;
    }
    const QString filePath = settings.value(QStringLiteral("securityLogFilePath")).toString();
    int backupCount = settings.value(c_securityBackupCountKey).toInt(&ok);
    if (!ok || backupCount < 1)
        backupCount = LogFileManager::c_defaultMaxBackupCount;

    m_securityFileWriter = LogFileManager::create(this, filePath, maxSize, this, backupCount);
    if (m_securityFileWriter)
        m_securityFileThread = m_securityFileWriter->workerThread();
    else
        reportServiceError(c_serviceUnknown, QStringLiteral("Security logs can't be saved in a file"));

    SyslogClient *client = SyslogClient::initialize(this, this);
    if (client) {
        m_syslogClient = client;
        m_syslogThread = client->thread();
    } else {
        D_PLAIN_LOG(info) << "DTracesManager: SyslogClient not initialized (service may be disabled)";
    }
}

void DTracesManager::refreshLoggedUser()
{
    // The getters read the access control, which belongs to this thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &DTracesManager::refreshLoggedUser, Qt::QueuedConnection);
        return;
    }
    DTraceTextGetter userNameGetter;
    DTraceTextGetter groupGetter;
    {
        QMutexLocker locker(&m_userLock);
        userNameGetter = m_userNameGetter;
        groupGetter = m_groupGetter;
    }
    const QString userName = userNameGetter ? userNameGetter() : c_undefined;
    const QString group = groupGetter ? groupGetter() : c_undefined;
    setLoggedUser(userName, group);
}

void DTracesManager::setLoggedUser(const QString &userName, const QString &group)
{
    QMutexLocker locker(&m_userLock);
    m_userName = userName;
    m_userGroup = group;
}

void DTracesManager::logSecurityEvent(const QString &message)
{
    // The marker, the severity and the type end at the first three
    // separators; the text is the rest, separators and all, so that the data
    // an event carries cannot suppress it.
    const int separatorLength = c_securitySeparator.size();
    const int first = message.indexOf(c_securitySeparator);
    const int second = first < 0 ? -1 : message.indexOf(c_securitySeparator, first + separatorLength);
    const int third = second < 0 ? -1 : message.indexOf(c_securitySeparator, second + separatorLength);
    if (third < 0)
        return;

    bool ok = false;
    int severity = message.mid(first + separatorLength, second - first - separatorLength).trimmed().toInt(&ok);
    if (!ok)
        severity = 0;
    const QString eventType = message.mid(second + separatorLength, third - second - separatorLength).trimmed();
    const QString text = message.mid(third + separatorLength).trimmed();

    // On the manager's thread the getters give the user of this very moment:
    // an event of a login or a logout names the user it leaves logged in.
    // The other threads take the copies the last refresh left.
    if (QThread::currentThread() == thread())
        refreshLoggedUser();

    QString hostName;
    QString userName;
    QString group;
    {
        QMutexLocker locker(&m_userLock);
        hostName = m_hostName;
        userName = m_userName;
        group = m_userGroup;
    }

    // One event at a time, so that both writers receive them in one order.
    QMutexLocker locker(&m_securityLock);
    const QString timestamp = utcTimestamp();
    const QJsonObject record {
        { QStringLiteral("timestamp"), timestamp },
        { QStringLiteral("event_type"), eventType },
        { QStringLiteral("source"), c_applicationWord },
        { QStringLiteral("message"), text },
        { QStringLiteral("username"), userName },
        { QStringLiteral("group"), group },
        { QStringLiteral("host"), hostName },
    };
    // Only string values can hold the characters escaped: the record stays JSON.
    const QString serialised
        = withFormatCharactersEscaped(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    const QString line = QStringLiteral("<%1>").arg(severity | 8)
        + QStringLiteral("%1 %2 %3 - - %4\n").arg(timestamp, syslogHostField(hostName), c_applicationWord, serialised);
    emit sendLogMessage(line);
}

void DTracesManager::onErrorOccurred(const QString &errorMessage)
{
    // Compared, never dereferenced: the sender of a queued report may be gone.
    const QObject *origin = sender();
    const char *service = c_serviceUnknown;
    if (origin && origin == m_syslogClient)
        service = c_serviceSyslog;
    else if (origin && origin == m_securityFileWriter)
        service = c_serviceSecurityLogger;
    reportServiceError(service, errorMessage);
}

void DTracesManager::reportServiceError(const char *serviceId, const QString &errorMessage)
{
    writeToStandardOutput(utcTimestamp() + QStringLiteral(" [LOGGING ERROR] ") + errorMessage);
    emit internalServiceError(qtTrId(serviceId), errorMessage);
}

void DTracesManager::prepareShutdown()
{
    const QDeadlineTimer deadline(c_shutdownTimeoutMs);
    if (m_syslogClient && m_syslogThread && m_syslogThread->isRunning()) {
        if (QThread::currentThread() == m_syslogThread) {
            QMetaObject::invokeMethod(m_syslogClient, "disconnectFromServer", Qt::DirectConnection);
        } else if (!disconnectSyslogClient(deadline)) {
            // Its thread is held, by a lookup of the server's name that does
            // not answer, say: the program does not wait for it.
            writeToStandardOutput(utcTimestamp()
                + QStringLiteral(" [LOGGING ERROR] The syslog client did not end its connection in time"));
        }
    }
    stopWriters(deadline);
}

bool DTracesManager::disconnectSyslogClient(const QDeadlineTimer &deadline)
{
    // Shared with the call, which may run after this wait gave up on it.
    const auto disconnected = QSharedPointer<QSemaphore>::create();
    QObject *client = m_syslogClient;
    QMetaObject::invokeMethod(
        client,
        [client, disconnected] {
            QMetaObject::invokeMethod(client, "disconnectFromServer", Qt::DirectConnection);
            disconnected->release();
        },
        Qt::QueuedConnection);
    return disconnected->tryAcquire(1, int(std::max<qint64>(deadline.remainingTime(), 0)));
}

void DTracesManager::stopWriters(const QDeadlineTimer &deadline)
{
    if (m_securityFileWriter && m_securityFileThread && m_securityFileThread->isRunning())
        m_securityFileWriter->finish();
    if (m_syslogThread)
        m_syslogThread->quit();

    bool stopped = true;
    for (const QPointer<QThread> &thread : { m_securityFileThread, m_syslogThread }) {
        if (thread && thread != QThread::currentThread())
            stopped = thread->wait(deadline) && stopped;
    }
    if (!stopped)
        writeToStandardOutput(utcTimestamp() + QStringLiteral(" [LOGGING ERROR] The log writers did not stop in time"));

    m_securityFileWriter = nullptr;
    m_syslogClient = nullptr;
    m_securityFileThread.clear();
    m_syslogThread.clear();
}

void initTraces(const QString &configFilePath, QQmlContext *context)
{
    Q_UNUSED(context)
    QJsonObject configuration;
    if (QFileInfo::exists(configFilePath) && !JsonTools::readFile(configFilePath, configuration))
        configuration = QJsonObject();
    s_traceCounter.store(0);
    DTracesManager::instance().init(configuration.toVariantMap());
    qInstallMessageHandler(traceMessageHandler);
    if (!s_stopAtApplicationEnd.exchange(true))
        qAddPostRoutine(stopWritersAtApplicationEnd);
    qmlRegisterSingletonType<DTrace>("LibTrace", 1, 0, "Trace",
                                     [](QQmlEngine *, QJSEngine *) -> QObject * { return new DTrace; });
}

void initLogsDiffusionCallback(const DTraceDisplayCallback &callback)
{
    DTracesManager::instance().setDiffusionCallback(callback);
}

void initLogsDisplayChangeCallback(const DTraceDisplayChangeCallback &callback)
{
    DTracesManager::instance().setDisplayChangeCallback(callback);
}

void clearLogsDiffusionList()
{
    DTracesManager::instance().clearTraces();
}

void initSecurityLogger(const QString &hostName, const DTraceTextGetter &userNameGetter,
                        const DTraceTextGetter &groupGetter, const QVariantMap &settings)
{
    DTracesManager::instance().initSecurityLogger(hostName, userNameGetter, groupGetter, settings);
}

void traceMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && isHarmlessWarning(message))
        return;
    if (type == QtDebugMsg && message.startsWith(c_securityMarker)) {
        DTracesManager::instance().logSecurityEvent(message);
        return;
    }
    const quint64 index = s_traceCounter.fetch_add(1) + 1;
    if (isStationCategory(context.category))
        DTracesManager::instance().addTrace(index, type, context, asStatementLine(context, message));
    else
        DTracesManager::instance().addTrace(index, type, context, message);
}
