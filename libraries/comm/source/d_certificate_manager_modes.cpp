/*
 * Moves the station between its built-in TLS material and files supplied by a user. Both
 * directions load and check the new material completely before the old is given up, and install it
 * together with its mode in one locked step. The way to custom mode also replaces files on disk:
 * copies are staged, checked, renamed into place and recorded in the configuration, and each
 * failure before the commit undoes the earlier steps. The public object behind q gets its signals
 * after the new state is installed, so slots that query it see the new material.
 */
#include "d_certificate_manager_p.h"

#include <comm/d_password_crypto.h>
#include <utilities/logging/d_utilities_log.h>

#include "certificate_files_p.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <memory>

using CertificateFiles::StagedReplacement;
using CertificateFiles::stageCopy;


// Returns false with mode, files and fields unchanged when the built-in material does not load or
// validate. With confirmDelete false the custom files stay in customDir, although customConfigured
// is cleared all the same.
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
    // Deletion must precede forgetOwnMaterial, which resets the file names that the paths to
    // delete are built from. It also follows installMaterial, so the files go only once the
    // built-in material is in use.
    if (confirmDelete)
        deleteCustomCertificates();
    customConfigured = false;
    forgetOwnMaterial();
    validateCertificates();
    // Called without an argument, unlike in the custom switch, because installMaterial has already
    // moved the mode.
    saveModeConfig();
    emit q->modeChanged(DCertificateManager::DefaultMode);
    emit q->certificatesChanged();
    auditLog(QStringLiteral("Switched to default mode"), QStringLiteral("Using embedded default certificates"), false);
    return true;
}

// The source files are only read; what gets installed are copies in customDir. On a false return
// the earlier files, names and password apply again.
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
    // Key and chain are loaded only to prove that the password opens the container. The material
    // put into use is read again later, from the staged copies.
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
    // Only PEM is accepted here, as in readCustomMaterial; a DER file yields an empty list and is
    // refused with its own message.
    const bool hasPemCertificate = !QSslCertificate::fromData(caFile.readAll(), QSsl::Pem).isEmpty();
    caFile.close();
    if (!hasPemCertificate) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: No valid CA certificates found";
        emit q->errorOccurred(QStringLiteral("No valid CA certificates in file"));
        return false;
    }

    // Material of the user's takes the usual names; the station's own goes
    // with it once the new material is in place.
    const bool replacesOwn = ownMaterial;
    // The names change before the targets are computed, because customP12Path() and customCaPath()
    // are built from them. Own material under station.p12 thus stays untouched while the new
    // container is staged for client.p12.
    const QString previousP12Name = customP12FileName;
    const QString previousCaName = customCaFileName;
    if (replacesOwn) {
        customP12FileName = QStringLiteral("client.p12");
        customCaFileName = QStringLiteral("ca.crt");
    }
    // Every failing exit below has to call this. Otherwise the fields would name client.p12 and
    // ca.crt while the station's own files are still the ones in use.
    const auto keepNames = [&] {
        customP12FileName = previousP12Name;
        customCaFileName = previousCaName;
    };

    // Stage both files beside the custom ones and load and validate the
    // staged copies; the working material is replaced only when they pass.
    QDir().mkpath(customDir);
    const QString p12Target = customP12Path();
    const QString caTarget = customCaPath();
    const std::unique_ptr<QTemporaryFile> stagedP12 = stageCopy(p12FilePath, p12Target);
    if (!stagedP12) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to copy P12 to custom directory";
        emit q->errorOccurred(QStringLiteral("Cannot copy certificates to %1").arg(customDir));
        keepNames();
        return false;
    }
    const std::unique_ptr<QTemporaryFile> stagedCa = stageCopy(caFilePath, caTarget);
    if (!stagedCa) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to copy CA to custom directory";
        emit q->errorOccurred(QStringLiteral("Cannot copy certificates to %1").arg(customDir));
        keepNames();
        return false;
    }
    DCertificateMaterial candidate;
    // Reading the staged copies rather than the sources checks the very bytes that are renamed
    // into place next, even if a source file changes in the meantime.
    if (!readCustomMaterial(stagedP12->fileName(), password, stagedCa->fileName(), &candidate)) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to load custom certificates after switch";
        keepNames();
        return false;
    }
    if (!checkMaterial(candidate)) {
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to validate custom certificates";
        keepNames();
        return false;
    }
    StagedReplacement p12Replacement;
    StagedReplacement caReplacement;
    // If the container cannot be installed, the CA file is not attempted, yet both objects are
    // rolled back. rollback() therefore has to cope with a replacement that was never installed.
    // The undo runs in reverse order of the installs.
    if (!p12Replacement.install(*stagedP12, p12Target) || !caReplacement.install(*stagedCa, caTarget)) {
        caReplacement.rollback();
        p12Replacement.rollback();
        D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Failed to copy certificates to custom directory";
        emit q->errorOccurred(QStringLiteral("Cannot copy certificates to %1").arg(customDir));
        keepNames();
        return false;
    }
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Copied certificates to custom directory";

    // config.json must name the new files' password before they count as
    // installed: otherwise the next start would open them with the old one.
    const QString previousPassword = scrambledCustomPassword;
    // Password and ownership flag are set before saving because the saved configuration has to
    // describe the new files. The branch below puts both back together with the files.
    scrambledCustomPassword = DPasswordCrypto::encrypt(password);
    ownMaterial = false;
    // The mode is passed in because the member still holds the old one; it moves only in
    // installMaterial, after the save has succeeded.
    if (!saveModeConfig(DCertificateManager::CustomMode)) {
        scrambledCustomPassword = previousPassword;
        ownMaterial = replacesOwn;
        caReplacement.rollback();
        p12Replacement.rollback();
        emit q->errorOccurred(QStringLiteral("Cannot save the certificate configuration to %1").arg(configFile));
        keepNames();
        return false;
    }
    // Point of no return: the files and the configuration on disk now agree, so the previous files
    // need not be kept for a rollback any longer.
    p12Replacement.commit();
    caReplacement.commit();
    customConfigured = true;
    // The old package and CA file are removed by their saved names, since the fields already name
    // the new files. deleteOwnFiles comes before forgetOwnMaterial, which resets the names it
    // uses.
    if (replacesOwn) {
        QFile::remove(customDir + QLatin1Char('/') + previousP12Name);
        QFile::remove(customDir + QLatin1Char('/') + previousCaName);
        deleteOwnFiles();
        forgetOwnMaterial();
    }

    installMaterial(candidate, DCertificateManager::CustomMode);
    auditLog(QStringLiteral("Custom certificates loaded"), QStringLiteral("From: %1").arg(customDir), false);
    validateCertificates();
    emit q->modeChanged(DCertificateManager::CustomMode);
    emit q->certificatesChanged();
    auditLog(QStringLiteral("Switched to custom mode"), QStringLiteral("Using certificates from: %1").arg(customDir),
             false);
    return true;
}

// Works on the file names held at the time of the call, so it removes the station's own package
// just as well as a user's. A file that does not exist is no error: the results of remove are
// ignored.
void DCertificateManagerPrivate::deleteCustomCertificates()
{
    QFile::remove(customP12Path());
    QFile::remove(customCaPath());
    deleteOwnFiles();
    D_LOG(debug) << "[-- SSL --] :" << "DCertificateManager: Deleted custom certificates";
    auditLog(QStringLiteral("Custom certificates deleted"), QStringLiteral("Removed from custom directory"), false);
}
