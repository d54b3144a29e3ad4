#include "d_certificate_manager_p.h"

#include <comm/d_password_crypto.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>

namespace {

/*!
 * A copy of \a sourcePath under a fresh temporary name beside \a targetPath
 * (the same folder, so that renaming it over the target is atomic). The
 * file removes itself unless it was renamed; null when the copy failed.
 */
std::unique_ptr<QTemporaryFile> stageCopy(const QString &sourcePath, const QString &targetPath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return nullptr;
    auto staged = std::make_unique<QTemporaryFile>(targetPath + QStringLiteral(".XXXXXX.new"));
    if (!staged->open())
        return nullptr;
    const QByteArray bytes = source.readAll();
    if (staged->write(bytes) != bytes.size() || !staged->flush())
        return nullptr;
    staged->close();
    return staged;
}

bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

/*!
 * A staged file renamed over its target in one step (POSIX rename), the
 * target's previous content kept aside until commit(); rollback() puts the
 * previous state back.
 */
class StagedReplacement
{
public:
    bool install(QTemporaryFile &staged, const QString &targetPath)
    {
        m_target = targetPath;
        m_backup = targetPath + QStringLiteral(".previous");
        QFile::remove(m_backup);
        m_hadPrevious = QFile::exists(targetPath);
        if (m_hadPrevious && !renameOver(targetPath, m_backup))
            return false;
        m_movedAside = m_hadPrevious;
        if (!renameOver(staged.fileName(), targetPath)) {
            rollback();
            return false;
        }
        staged.setAutoRemove(false);
        m_installed = true;
        return true;
    }

    void rollback()
    {
        if (m_installed && !m_hadPrevious)
            QFile::remove(m_target);
        if (m_movedAside)
            renameOver(m_backup, m_target);
        m_installed = m_movedAside = false;
    }

    void commit()
    {
        if (m_movedAside)
            QFile::remove(m_backup);
        m_installed = m_movedAside = false;
    }

private:
    QString m_target;
    QString m_backup;
    bool m_hadPrevious = false;
    bool m_movedAside = false;
    bool m_installed = false;
};

} // namespace

bool DCertificateManagerPrivate::switchToDefaultModeImpl(bool confirmDelete)
{
    if (!q) {
        D_LOG(critical) << "DCertificateManagerPrivate::switchToDefaultModeImpl: null public pointer";
        return false;
    }
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Switching to default mode";

    // The built-in material must load and validate before anything of the
    // current mode is given up.
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Loading default certificates from resources";
    DCertificateMaterial candidate;
    QString label;
    if (!readDefaultMaterial(&candidate, &label)) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to load default certificates";
        return false;
    }
    if (!checkMaterial(candidate)) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to validate default certificates";
        return false;
    }

    installMaterial(candidate, DCertificateManager::DefaultMode);
    auditLog(QStringLiteral("Default certificates loaded"), QStringLiteral("Using embedded %1 certificate").arg(label),
             false);
    if (confirmDelete)
        deleteCustomCertificates();
    validateCertificates();
    saveModeConfig();
    emit q->modeChanged(DCertificateManager::DefaultMode);
    emit q->certificatesChanged();
    auditLog(QStringLiteral("Switched to default mode"), QStringLiteral("Using embedded default certificates"), false);
    return true;
}

bool DCertificateManagerPrivate::switchToCustomModeImpl(const QString &p12FilePath, const QString &password,
                                                        const QString &caFilePath)
{
    if (!q) {
        D_LOG(critical) << "DCertificateManagerPrivate::switchToCustomModeImpl: null public pointer";
        return false;
    }
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Switching to custom mode";

    // The checks a user can act on, each with its own error text.
    QSslCertificate certificate;
    QSslKey key;
    QList<QSslCertificate> chain;
    if (!loadP12File(p12FilePath, password, &certificate, &key, &chain)) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: P12 validation failed";
        emit q->errorOccurred(QStringLiteral("Invalid P12 file or password"));
        return false;
    }
    QString error;
    if (!isCertificateValid(certificate, &error)) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: P12 certificate validation failed:" << error;
        emit q->errorOccurred(QStringLiteral("Certificate validation failed: %1").arg(error));
        return false;
    }
    QFile caFile(caFilePath);
    if (!caFile.open(QIODevice::ReadOnly)) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to open CA file:" << caFile.errorString();
        emit q->errorOccurred(QStringLiteral("Cannot open CA file: %1").arg(caFile.errorString()));
        return false;
    }
    const bool hasPemCertificate = !QSslCertificate::fromData(caFile.readAll(), QSsl::Pem).isEmpty();
    caFile.close();
    if (!hasPemCertificate) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: No valid CA certificates found";
        emit q->errorOccurred(QStringLiteral("No valid CA certificates in file"));
        return false;
    }

    // Stage both files beside the custom ones and load and validate the
    // staged copies; the working material is replaced only when they pass.
    QDir().mkpath(customDir);
    const QString p12Target = customP12Path();
    const QString caTarget = customCaPath();
    const std::unique_ptr<QTemporaryFile> stagedP12 = stageCopy(p12FilePath, p12Target);
    if (!stagedP12) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to copy P12 to custom directory";
        emit q->errorOccurred(QStringLiteral("Cannot copy certificates to %1").arg(customDir));
        return false;
    }
    const std::unique_ptr<QTemporaryFile> stagedCa = stageCopy(caFilePath, caTarget);
    if (!stagedCa) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to copy CA to custom directory";
        emit q->errorOccurred(QStringLiteral("Cannot copy certificates to %1").arg(customDir));
        return false;
    }
    DCertificateMaterial candidate;
    if (!readCustomMaterial(stagedP12->fileName(), password, stagedCa->fileName(), &candidate)) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to load custom certificates after switch";
        return false;
    }
    if (!checkMaterial(candidate)) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to validate custom certificates";
        return false;
    }
    StagedReplacement p12Replacement;
    StagedReplacement caReplacement;
    if (!p12Replacement.install(*stagedP12, p12Target) || !caReplacement.install(*stagedCa, caTarget)) {
        caReplacement.rollback();
        p12Replacement.rollback();
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to copy certificates to custom directory";
        emit q->errorOccurred(QStringLiteral("Cannot copy certificates to %1").arg(customDir));
        return false;
    }
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Copied certificates to custom directory";

    // config.json must name the new files' password before they count as
    // installed: otherwise the next start would open them with the old one.
    const QString previousPassword = scrambledCustomPassword;
    scrambledCustomPassword = DPasswordCrypto::encrypt(password);
    if (!saveModeConfig(DCertificateManager::CustomMode)) {
        scrambledCustomPassword = previousPassword;
        caReplacement.rollback();
        p12Replacement.rollback();
        emit q->errorOccurred(QStringLiteral("Cannot save the certificate configuration to %1").arg(configFile));
        return false;
    }
    p12Replacement.commit();
    caReplacement.commit();

    installMaterial(candidate, DCertificateManager::CustomMode);
    auditLog(QStringLiteral("Custom certificates loaded"), QStringLiteral("From: %1").arg(customDir), false);
    validateCertificates();
    emit q->modeChanged(DCertificateManager::CustomMode);
    emit q->certificatesChanged();
    auditLog(QStringLiteral("Switched to custom mode"), QStringLiteral("Using certificates from: %1").arg(customDir),
             false);
    return true;
}

void DCertificateManagerPrivate::deleteCustomCertificates()
{
    QFile::remove(customP12Path());
    QFile::remove(customCaPath());
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Deleted custom certificates";
    auditLog(QStringLiteral("Custom certificates deleted"), QStringLiteral("Removed from custom directory"), false);
}
