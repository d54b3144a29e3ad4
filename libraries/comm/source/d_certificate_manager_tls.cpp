#include "d_certificate_manager_p.h"

#include <utilities/logging/d_utilities_log.h>

#include <QPointer>
#include <QSslSocket>

void DCertificateManagerPrivate::rebuildSslConfiguration()
{
    {
        QMutexLocker locker(&mutex);
        sslConfiguration = configurationFor(material, peerAuthorities);
    }
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: SSL configuration built successfully";
}

void DCertificateManagerPrivate::handleSslErrors(QSslSocket *socket, const QList<QSslError> &errors)
{
    if (!q || !socket)
        return;
    if (currentMode() == DCertificateManager::CustomMode) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: SSL errors in custom mode (strict validation):";
        for (const QSslError &error : errors)
            D_LOG(debug) << "[-- SSL --] :" << "  -" << error.errorString();
        emit q->errorOccurred(QStringLiteral("SSL validation failed in custom mode"));
        return;
    }
    // Stations reach each other by address: the host name is the one check
    // waived, and only by itself; the chain must still verify.
    QList<QSslError> accepted;
    for (const QSslError &error : errors) {
        if (error.error() == QSslError::HostNameMismatch) {
            D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Accepting HostNameMismatch (default mode, IP connection)";
            accepted.append(error);
            auditLog(QStringLiteral("HostNameMismatch accepted"),
                     QStringLiteral("Default mode - IP-based connection without DNS"), true);
        } else {
            D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Unacceptable SSL error in default mode:"
                         << error.errorString();
        }
    }
    if (!accepted.isEmpty())
        socket->ignoreSslErrors(accepted);
}

QSslConfiguration DCertificateManager::getSslConfiguration(CertificateRole role, bool custom) const
{
    Q_UNUSED(role)
    if (!d) {
        D_LOG(critical) << "DCertificateManager::getSslConfiguration: null private implementation";
        return QSslConfiguration();
    }
    if (!custom)
        return d->cachedConfiguration();
    // Mode and material are read under one lock, so a switch in between
    // cannot pair the custom answer with the built-in material.
    QMutexLocker locker(&d->mutex);
    if (d->mode == CustomMode)
        return DCertificateManagerPrivate::configurationFor(d->material, d->peerAuthorities);
    locker.unlock();
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Custom certificates requested but not in custom mode";
    return QSslConfiguration();
}

void DCertificateManager::setupSslErrorHandling(QSslSocket *socket)
{
    if (!socket) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager::setupSslErrorHandling: null socket";
        return;
    }
    if (!d) {
        D_LOG(critical) << "DCertificateManager::setupSslErrorHandling: null private implementation";
        return;
    }
    // The socket may go first; the guarded pointer keeps the policy from touching it then.
    QPointer<QSslSocket> guarded(socket);
    connect(socket, qOverload<const QList<QSslError> &>(&QSslSocket::sslErrors), this,
            [this, guarded](const QList<QSslError> &errors) {
                if (d && guarded)
                    d->handleSslErrors(guarded, errors);
            });
}
