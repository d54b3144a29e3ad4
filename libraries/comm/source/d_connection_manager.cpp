/*
 * Holds the public side of the connection manager, a process-wide object that turns a service name
 * into clients, servers and answers about its configuration. The public methods check d and hand
 * the work to DConnectionManagerPrivate. Creating by name first builds a map from the service's
 * file and then joins the path of creating by map. The accessors of the private class lock its
 * mutex and return copies, so several threads can use them. serviceExposure() and
 * exposureWarning() together tell the user how open a service is.
 */
#include <comm/d_connection_manager.h>

#include <comm/d_certificate_manager.h>
#include <comm/d_comm_client.h>
#include "d_connection_manager_p.h"
#include <utilities/logging/d_utilities_log.h>

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include <mutex>

// As a child of the public object it follows that object to another thread; q leads back to it for
// emitting its signals.
DConnectionManagerPrivate::DConnectionManagerPrivate(DConnectionManager *publicObject)
    : QObject(publicObject)
    , q(publicObject)
{
}

QString DConnectionManagerPrivate::basePath() const
{
    // The copy is made under the lock, so a setBasePath() in another thread cannot change it in
    // the caller's hands.
    QMutexLocker locker(&mutex);
    return configurationBasePath;
}

void DConnectionManagerPrivate::setBasePath(const QString &path)
{
    QMutexLocker locker(&mutex);
    configurationBasePath = path;
}

QJsonObject DConnectionManagerPrivate::metadataOf(const QString &serviceName) const
{
    QMutexLocker locker(&mutex);
    // An unknown service gives an empty object, on which callers find their own defaults.
    return servicesMetadata.value(serviceName).toObject();
}

DConnectionManager *DConnectionManager::instance()
{
    // When several threads ask at once, call_once() lets one of them build the manager and makes
    // the others wait for it. The object is not deleted at exit, so destructors of other static
    // objects can still reach it.
    static std::once_flag once;
    static DConnectionManager *manager = nullptr;
    std::call_once(once, [] { manager = new DConnectionManager; });
    return manager;
}

DConnectionManager::DConnectionManager(QObject *parent)
    : QObject(parent)
    , d(new DConnectionManagerPrivate(this))
{
    // The manager outlives every thread but the main one, whichever thread
    // made it; it has no events of its own, but its objects should not
    // belong to a thread that ends.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        // An object can be moved only from the thread it lives in, which during construction is
        // the current one. The private object is a child and moves along. Without an application
        // object there is no main thread to move to, and the manager stays where it was made.
        if (thread() != application->thread())
            moveToThread(application->thread());
    }
    // Neither of the two failures below stops the construction. The creation methods test
    // certificateManager again before they use it.
    d->certificateManager = DCertificateManager::instance();
    if (!d->certificateManager)
        D_LOG(critical) << "DConnectionManager: Failed to get DCertificateManager instance";
    if (!d->loadServicesMetadata())
        D_LOG(critical) << "DConnectionManager: Failed to load services metadata";
}

DConnectionManager::~DConnectionManager()
{
    // Deleted here while the public part is still whole; left to ~QObject(), it would go only
    // after this class's own part is gone.
    delete d;
    d = nullptr;
}

void DConnectionManager::setConfigurationBasePath(const QString &path)
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in setConfigurationBasePath()";
        return;
    }
    d->setBasePath(path);
}

QString DConnectionManager::configurationBasePath() const
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in configurationBasePath()";
        return QString();
    }
    return d->basePath();
}

bool DConnectionManager::loadServicesMetadata()
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in loadServicesMetadata()";
        return false;
    }
    return d->loadServicesMetadata();
}

QJsonObject DConnectionManager::getServiceMetadata(const QString &serviceName) const
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in getServiceMetadata()";
        return QJsonObject();
    }
    return d->metadataOf(serviceName);
}

QVariantMap DConnectionManager::loadConfigurationFile(const QString &serviceName) const
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in loadConfigurationFile()";
        return QVariantMap();
    }
    return d->loadConfigurationFile(serviceName);
}

QVariantMap DConnectionManager::readConfigurationFile(const QString &serviceName,
                                                      const QString &configFilePath) const
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in readConfigurationFile()";
        return QVariantMap();
    }
    return d->readConfigurationFile(serviceName, configFilePath);
}

QVariantMap DConnectionManager::resolveConfiguration(const QString &serviceName,
                                                     const QString &configFilePath) const
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in resolveConfiguration()";
        return QVariantMap();
    }
    return d->resolveConfiguration(serviceName, configFilePath);
}

bool DConnectionManager::validateConfiguration(const QVariantMap &configuration, const QString &serviceName) const
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in validateConfiguration()";
        return false;
    }
    return d->validateConfiguration(configuration, serviceName);
}

quint16 DConnectionManager::servicePort(const QString &serviceName, const QString &configFilePath) const
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in servicePort()";
        return 0;
    }
    // A missing or unreadable port comes out as 0, the same value as for a null implementation.
    return static_cast<quint16>(d->resolveConfiguration(serviceName, configFilePath).value(QStringLiteral("port")).toUInt());
}

bool DConnectionManager::serviceUsesHttps(const QString &serviceName, const QString &configFilePath) const
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in serviceUsesHttps()";
        return false;
    }
    // The same test on the same resolved configuration as in createHttpClient(), so this answer
    // agrees with the endpoint that the client gets. A missing tlsMode counts as 0, plain HTTP.
    return d->resolveConfiguration(serviceName, configFilePath).value(QStringLiteral("tlsMode")).toInt() != 0;
}

DConnectionManager::ServiceExposure DConnectionManager::serviceExposure(const QString &serviceName,
                                                                       const QString &configFilePath) const
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in serviceExposure()";
        // With no implementation to ask, the answer leans towards a warning.
        return NoTls;
    }
    const QVariantMap configuration = d->resolveConfiguration(serviceName, configFilePath);
    // A service switched off cannot be used by anyone, so it gets the value for which
    // exposureWarning() has no text. A missing "enabled" counts as switched on.
    if (!configuration.value(QStringLiteral("enabled"), true).toBool())
        return OwnMaterial;
    // Tested before the certificates, because they do not matter on a service that runs without
    // TLS.
    if (configuration.value(QStringLiteral("tlsMode")).toInt() == 0)
        return NoTls;
    // Without material a service on the station's serves nothing: nobody can use it.
    if (!configuration.value(QStringLiteral("customizeService")).toBool() && d->certificateManager
        && d->certificateManager->isDefaultMode() && d->certificateManager->hasMaterial())
        return BuiltInMaterial;
    // Also reached when there is no certificate manager or it holds no material, so this value
    // means "nothing to warn about" and does not prove that the service has certificates of its
    // own.
    return OwnMaterial;
}

QString DConnectionManager::exposureWarning(ServiceExposure exposure, const QString &what)
{
    // There is no default branch, which lets a compiler point out a value added to ServiceExposure
    // later. An empty string means no warning.
    switch (exposure) {
    case NoTls:
        return QStringLiteral("WARNING: %1 runs without TLS: anyone on the network can use it").arg(what);
    case BuiltInMaterial:
        return QStringLiteral("WARNING: %1 runs on the built-in certificates, which every copy of the program "
                              "carries: any copy of the program can use it. Make the station's own certificates "
                              "on the service page of the API server")
            .arg(what);
    case OwnMaterial:
        break;
    }
    return QString();
}

DCommClient *DConnectionManager::createClient(const QString &serviceName)
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in createClient()";
        return nullptr;
    }
    QVariantMap configuration = d->creationMapFromFile(serviceName, "createClient");
    // The reason has been logged by creationMapFromFile().
    if (configuration.isEmpty())
        return nullptr;
    // The file keeps the password scrambled; maps carry it in clear.
    const QString password
        = DConnectionManagerPrivate::unscrambledPassword(configuration.take(QStringLiteral("p12Password")).toString(),
                                                         serviceName);
    // take() has already removed the scrambled text. The entry comes back only with a clear
    // password in it, so an empty result leaves the map without p12Password.
    if (!password.isEmpty())
        configuration.insert(QStringLiteral("p12Password"), password);
    return createClientInternal(configuration);
}

// The map is used as it stands: the caller has to set serviceName and to give p12Password in
// clear, both of which the overload by name does itself.
DCommClient *DConnectionManager::createClient(const QVariantMap &configuration)
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in createClient()";
        return nullptr;
    }
    if (configuration.isEmpty()) {
        D_LOG(critical) << "DConnectionManager::createClient: Configuration map is empty";
        return nullptr;
    }
    return createClientInternal(configuration);
}

DCommClient *DConnectionManager::createClientInternal(const QVariantMap &configuration)
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in createClientInternal()";
        return nullptr;
    }
    return d->createClientInternal(configuration);
}

DCommServer *DConnectionManager::createServer(const QString &serviceName)
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in createServer()";
        return nullptr;
    }
    // The service name is put into the map there, so createServerInternal() can find the metadata
    // of the service.
    const QVariantMap configuration = d->creationMapFromFile(serviceName, "createServer");
    if (configuration.isEmpty())
        return nullptr;
    return createServerInternal(configuration);
}

DCommServer *DConnectionManager::createServer(const QVariantMap &configuration)
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in createServer()";
        return nullptr;
    }
    if (configuration.isEmpty()) {
        D_LOG(critical) << "DConnectionManager::createServer: Configuration map is empty";
        return nullptr;
    }
    return createServerInternal(configuration);
}

DCommServer *DConnectionManager::createServerInternal(const QVariantMap &configuration)
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in createServerInternal()";
        return nullptr;
    }
    return d->createServerInternal(configuration);
}

// The caller owns the client. Null can also mean that the service is switched off, which is not
// logged as a failure.
DHttpClient *DConnectionManager::createHttpClient(const QString &serviceName, const QString &configFilePath)
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in createHttpClient()";
        return nullptr;
    }
    return d->createHttpClient(serviceName, configFilePath);
}

DTcpServer *DConnectionManager::createTcpServer(const QString &serviceName)
{
    // The reason of a failed TLS setup is not lost without an error string: serverError() returns
    // it afterwards.
    return createTcpServer(serviceName, nullptr);
}

// Callers should clear *error first. A service that is switched off returns null and leaves it
// untouched, so a null result with an empty text is not the same as a failed TLS setup.
DTcpServer *DConnectionManager::createTcpServer(const QString &serviceName, QString *error)
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in createTcpServer()";
        if (error)
            *error = QStringLiteral("Internal error: null implementation");
        return nullptr;
    }
    return d->createTcpServer(serviceName, error);
}

// Answers from the state recorded by the last createTcpServer() or change of certificates. An
// empty string stands for no error as well as for a service that has no record.
QString DConnectionManager::serverError(const QString &serviceName) const
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in serverError()";
        return QString();
    }
    return d->serverState(serviceName).error;
}

// Null for a server without TLS, after a failed TLS setup and for a service that has no record.
QSslCertificate DConnectionManager::servedCertificate(const QString &serviceName) const
{
    if (!d) {
        D_LOG(critical) << "DConnectionManager: null implementation in servedCertificate()";
        return QSslCertificate();
    }
    return d->serverState(serviceName).certificate;
}
