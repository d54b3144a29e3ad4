/*
 * Decides whether the installed TLS material is still usable, reports the outcome through signals
 * and audit lines, and repeats the check by timer. A run takes one copy of the material, checks
 * its certificates, then updates the expiry state kept between runs. The timer slot may renew the
 * station's own material first and then starts the same run. The check of a single CA file stands
 * apart: it changes no state and emits nothing.
 */
#include "d_certificate_manager_p.h"

#include <utilities/logging/d_utilities_log.h>

#include <QDateTime>
#include <QFile>
#include <QThread>

// daysTo() counts calendar days, so a certificate ending later today gives 0 and one that ended
// yesterday gives -1. With a threshold of 30, 30 days left warns and 31 does not. The day count is
// stored in both cases.
bool DCertificateManagerPrivate::checkExpiryWarning(const QSslCertificate &certificate, int thresholdDays)
{
    const qint64 days = QDateTime::currentDateTime().daysTo(certificate.expiryDate());
    daysUntilExpiry = static_cast<int>(days);
    if (thresholdDays >= days) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Certificate expires in" << days << "days";
        auditLog(QStringLiteral("Certificate expiry warning"), QStringLiteral("Certificate expires in %1 days").arg(days),
                 true);
        return true;
    }
    return false;
}

// A null local certificate fails, but an empty CA list passes.
bool DCertificateManagerPrivate::checkMaterial(const DCertificateMaterial &candidate)
{
    QString error;
    if (!isCertificateValid(candidate.localCertificate, &error)) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Client certificate validation failed:" << error;
        emit q->certificatesInvalid(error);
        return false;
    }
    for (const QSslCertificate &certificate : candidate.caCertificates) {
        if (!isCertificateValid(certificate, &error)) {
            D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: CA certificate validation failed:" << error;
            emit q->certificatesInvalid(error);
            return false;
        }
    }
    return true;
}

bool DCertificateManagerPrivate::validateCertificates()
{
    if (!q) {
        D_LOG(critical) << "DCertificateManagerPrivate::validateCertificates: null public pointer";
        return false;
    }
    // The copy leaves the mutex free while signals go out; a slot calling one of the locking
    // readers would otherwise deadlock.
    const DCertificateMaterial current = materialCopy();
    if (!checkMaterial(current))
        return false;
    const bool warning = checkExpiryWarning(current.localCertificate, c_expiryWarningDays);
    // Signals a change only, not every run within the warning period. A run that failed above
    // leaves the flag and the day count as they were.
    if (warning != expiryWarning) {
        expiryWarning = warning;
        emit q->expiryWarningChanged();
    }
    emit q->certificatesValidated();
    auditLog(QStringLiteral("Certificates validated"),
             QStringLiteral("Valid until: %1").arg(current.localCertificate.expiryDate().toString(Qt::ISODate)), false);
    // A station whose material once failed must not lose its daily check for good.
    ensureValidationTimerRunning();
    return true;
}

void DCertificateManagerPrivate::ensureValidationTimerRunning()
{
    // A QTimer can be started only from its own thread, so a call from another one is queued there
    // and returns before the timer runs.
    if (QThread::currentThread() != validationTimer.thread()) {
        QMetaObject::invokeMethod(&validationTimer, [this] { ensureValidationTimerRunning(); }, Qt::QueuedConnection);
        return;
    }
    // Calling start() on a running timer would begin its interval anew, so frequent validations
    // could keep putting off the periodic one.
    if (!validationTimer.isActive())
        validationTimer.start();
}

void DCertificateManagerPrivate::onValidationTimerTimeout()
{
    if (!q)
        return;
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Periodic certificate validation";
    // A station that runs for years renews its own certificate before it ends.
    if (ownMaterial && currentMode() == DCertificateManager::CustomMode
        && ownMaterialIsDue(materialCopy().localCertificate))
        renewOwnMaterialImpl();
    // Runs whatever the renewal returned and judges the material installed by then. On failure
    // listeners get the specific reason from checkMaterial() first, then this general text.
    if (!validateCertificates()) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Periodic validation failed";
        emit q->certificatesInvalid(QStringLiteral("Periodic validation failed"));
    }
}

bool DCertificateManagerPrivate::validateCACertificate(const QString &caFilePath) const
{
    QFile file(caFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager::validateCACertificate: Cannot open file:"
                     << file.errorString();
        return false;
    }
    // Only PEM is parsed, so a DER file ends in the empty case below.
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    file.close();
    if (certificates.isEmpty()) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager::validateCACertificate: No valid certificates found";
        return false;
    }
    // One failing certificate refuses the whole bundle.
    for (const QSslCertificate &certificate : certificates) {
        QString error;
        if (!isCertificateValid(certificate, &error)) {
            D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager::validateCACertificate: Invalid CA:" << error;
            return false;
        }
    }
    return true;
}
