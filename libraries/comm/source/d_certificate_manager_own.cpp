/*
 * Makes, renews, exports and forgets the TLS material the station issues to itself: a CA, a
 * station package under that CA and a client package. Making and renewing take the same path:
 * packages are built in memory under fresh random passwords, staged through NewFiles, loaded back
 * from the staged copies, renamed into place and recorded by saveModeConfig before the commit.
 * Until then a failure puts files and fields back. The fields hold passwords only as
 * DPasswordCrypto::encrypt returns them, so each later use decrypts first. Peer authorities are
 * read separately, from a folder of certificate files.
 */
#include "d_certificate_manager_p.h"

#include "certificate_files_p.h"

#include <comm/d_comm_settings.h>
#include <comm/d_password_crypto.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSslKey>

#include <memory>
#include <vector>

using CertificateFiles::StagedReplacement;
using CertificateFiles::stageBytes;

namespace {

const char c_sslTag[] = "[-- SSL --] :";
constexpr int c_securityLevel = 4;

// The station's own material has names of its own in the custom directory.
const QString c_ownPackageName = QStringLiteral("station.p12");
// These names differ from client.p12 and ca.crt, which a user's material takes over from the
// station's own, so either set can be staged while the other is still in use.
const QString c_ownCaName = QStringLiteral("station-ca.crt");
const QString c_ownAuthorityName = QStringLiteral("station-ca.p12");
const QString c_ownClientName = QStringLiteral("station-client.p12");

//! A password nobody types: the station's packages are opened by the station alone.
QString randomPassword()
{
    // The array holds 62 characters and a closing NUL. bounded() excludes its upper limit, so
    // sizeof minus 1 gives indexes 0 to 61 and never picks the NUL. system() draws from the
    // operating system's generator instead of a seeded sequence.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString password;
    for (int i = 0; i < 32; ++i)
        password.append(QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]));
    return password;
}

// A file that cannot be opened gives the same empty array as an empty file; callers that need
// content treat both as unreadable.
QByteArray readWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QSaveFile writes to a temporary file and touches the target only on commit, so each early return
// leaves an existing file as it was.
bool writeWhole(const QString &path, const QByteArray &bytes, bool secret)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Permissions are narrowed before the first byte is written, so the secret is at no time in a
    // file open to others.
    if (secret && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return commitSaveFile(file);
}

/*!
 * The files of new material, written whole or not at all: each is staged
 * beside its target, then all are renamed over their targets, and a
 * failure before commit() puts every previous file back.
 */
class NewFiles
{
public:
    // Order of calls: add for each file, stage, then install, then commit or rollback. The
    // position of an add is the index that staged() expects, and staged() may be called only after
    // stage() has succeeded, since the pointer is null before.
    void add(const QString &target, const QByteArray &bytes) { m_files.push_back({ target, bytes, nullptr, {} }); }
    //! The staged copy of the file \a i, to load before anything is replaced.
    QString staged(size_t i) const { return m_files.at(i).staged->fileName(); }

    bool stage()
    {
        for (File &file : m_files) {
            // Empty content counts as a failure, so a package that came out empty can never
            // replace a working file.
            file.staged = file.bytes.isEmpty() ? nullptr : stageBytes(file.bytes, file.target);
            if (!file.staged)
                return false;
        }
        return true;
    }

    bool install()
    {
        for (File &file : m_files) {
            // One failed rename undoes the whole set. With four files and a failure at the third,
            // rollback() also visits the third and fourth, so it must be harmless for entries that
            // were not installed.
            if (!file.replacement.install(*file.staged, file.target)) {
                rollback();
                return false;
            }
        }
        return true;
    }

    void rollback()
    {
        // Walks backwards so that the last file installed is the first one put back.
        for (auto it = m_files.rbegin(); it != m_files.rend(); ++it)
            it->replacement.rollback();
    }

    void commit()
    {
        for (File &file : m_files)
            file.replacement.commit();
    }

private:
    struct File
    {
        QString target;
        QByteArray bytes;
        std::unique_ptr<QTemporaryFile> staged;
        StagedReplacement replacement;
    };
    std::vector<File> m_files;
};

} // namespace

// Keeps the reason of a refusal for readers on other threads; installMaterial clears it under the
// same mutex when material goes into use.
void DCertificateManagerPrivate::setMaterialError(const QString &error)
{
    QMutexLocker locker(&mutex);
    materialError = error;
}

// Uses the stored station name, so the check for due renewal and the renewal itself ask for the
// same set of names. Names added in the settings later show up here and make the certificate due.
DStationCertificates::Names DCertificateManagerPrivate::ownNames() const
{
    return DStationCertificates::namesOfThisComputer(ownStationName, DCommSettings::station().certificateNames());
}

// Creates a new CA each time, so clients that trust an earlier one need the new CA certificate
// afterwards; renewOwnMaterialImpl keeps the CA instead. Any refusal leaves the previous material
// in use.
bool DCertificateManagerPrivate::makeOwnMaterialImpl(const QString &stationName)
{
    if (!q) {
        D_LOG(critical) << "DCertificateManagerPrivate::makeOwnMaterialImpl: null public pointer";
        return false;
    }
    // An empty argument falls back to the host name. The result is stored in ownStationName, so a
    // later renewal uses this name again.
    const QString name = stationName.isEmpty() ? QHostInfo::localHostName() : stationName;
    D_LOG(debug) << c_sslTag << "DCertificateManager: Making the station's own certificates for" << name;
    // A refusal keeps the material in use; the screen and the log hear why.
    const auto refuse = [this](const QString &error) {
        D_LOG(critical) << "DCertificateManager:" << qUtf8Printable(error);
        setMaterialError(error);
        emit q->errorOccurred(error);
        return false;
    };
    DStationCertificates made;
    if (!made.make(DStationCertificates::namesOfThisComputer(name, DCommSettings::station().certificateNames())))
        return refuse(QStringLiteral("The station's own certificates could not be made: %1").arg(made.errorString()));

    NewFiles files;
    // Each package gets a password of its own, so knowing the one for the client package opens
    // neither the station's key nor the CA's.
    const QString packagePassword = randomPassword();
    const QString clientPassword = randomPassword();
    const QString authorityPassword = randomPassword();
    // The order matters: staged(0) below is the station package and staged(1) the CA certificate.
    files.add(customDir + QLatin1Char('/') + c_ownPackageName, made.stationPackage(packagePassword));
    files.add(customDir + QLatin1Char('/') + c_ownCaName, made.caCertificatePem());
    files.add(customDir + QLatin1Char('/') + c_ownClientName, made.clientPackage(clientPassword));
    files.add(customDir + QLatin1Char('/') + c_ownAuthorityName, made.authorityPackage(authorityPassword));

    // What the material replaces: the custom files of an earlier mode go once it is in place.
    const QStringList previous { customP12Path(), customCaPath() };
    // Taken before any field changes. restoreFields reads this array by position, so a field added
    // here needs a line with the matching index there.
    const QString previousNames[] = { customP12FileName, customCaFileName, scrambledCustomPassword, ownStationName,
        ownAuthorityFileName, scrambledAuthorityPassword, ownClientFileName, scrambledClientPassword };
    const bool previousOwn = ownMaterial;
    const auto restoreFields = [&] {
        customP12FileName = previousNames[0];
        customCaFileName = previousNames[1];
        scrambledCustomPassword = previousNames[2];
        ownStationName = previousNames[3];
        ownAuthorityFileName = previousNames[4];
        scrambledAuthorityPassword = previousNames[5];
        ownClientFileName = previousNames[6];
        scrambledClientPassword = previousNames[7];
        ownMaterial = previousOwn;
    };

    // The staged files are created beside their targets, so the directory has to exist first.
    QDir().mkpath(customDir);
    if (!files.stage())
        return refuse(QStringLiteral("The station's own certificates cannot be written to %1").arg(customDir));
    DCertificateMaterial candidate;
    // Loads the staged pair the way a later start does, with the plain password, before any
    // previous file is replaced. The client and authority packages are not opened here.
    if (!readCustomMaterial(files.staged(0), packagePassword, files.staged(1), &candidate) || !checkMaterial(candidate))
        return refuse(QStringLiteral("The station's own certificates made do not load"));
    if (!files.install())
        return refuse(QStringLiteral("The station's own certificates cannot be written to %1").arg(customDir));

    // From here on the fields describe the new files, as saveModeConfig needs them to. The
    // refusals above come before any field has changed and so need no restoreFields.
    customP12FileName = c_ownPackageName;
    customCaFileName = c_ownCaName;
    scrambledCustomPassword = DPasswordCrypto::encrypt(packagePassword);
    ownStationName = name;
    ownAuthorityFileName = c_ownAuthorityName;
    scrambledAuthorityPassword = DPasswordCrypto::encrypt(authorityPassword);
    ownClientFileName = c_ownClientName;
    scrambledClientPassword = DPasswordCrypto::encrypt(clientPassword);
    ownMaterial = true;
    // Without a saved configuration the next start would open the new package with the old
    // password. Fields and files therefore go back together, and the mode member has not moved
    // yet.
    if (!saveModeConfig(DCertificateManager::CustomMode)) {
        restoreFields();
        files.rollback();
        return refuse(QStringLiteral("Cannot save the certificate configuration to %1").arg(configFile));
    }
    files.commit();
    customConfigured = true;
    for (const QString &path : previous) {
        // If the previous material was the station's own too, its paths are the ones just written,
        // and removing them would delete the new files. A previous client.p12 is removed; a
        // previous station.p12 is kept.
        if (QFileInfo(path).fileName() != c_ownPackageName && QFileInfo(path).fileName() != c_ownCaName)
            QFile::remove(path);
    }

    // Runs after the commit, so other threads get the new material only when the files behind it
    // are final. Validation and signals follow, outside the lock.
    installMaterial(candidate, DCertificateManager::CustomMode);
    auditLog(QStringLiteral("Own certificates made"),
             QStringLiteral("%1, valid until %2").arg(name, candidate.localCertificate.expiryDate().toString(Qt::ISODate)),
             false);
    securityLog(c_securityLevel, QStringLiteral("CERTIFICATES_CHANGED"),
                QStringLiteral("The station made TLS material of its own: a CA of its own, its certificate and a client "
                               "package, in %1")
                    .arg(customDir));
    validateCertificates();
    emit q->modeChanged(DCertificateManager::CustomMode);
    emit q->certificatesChanged();
    return true;
}

// True when the certificate is missing, near its expiry or lacks a wanted name. Surplus names do
// not count: a certificate for a, b and c is not due while only a and b are wanted.
bool DCertificateManagerPrivate::ownMaterialIsDue(const QSslCertificate &certificate) const
{
    if (certificate.isNull())
        return true;
    // daysTo counts whole calendar days and turns negative after the expiry date. A count equal to
    // c_renewalDays is already due.
    if (QDateTime::currentDateTime().daysTo(certificate.expiryDate()) <= DCertificateManager::c_renewalDays)
        return true;
    // A name the plant's clients reach the station by and the certificate lacks.
    const auto carried = certificate.subjectAlternativeNames();
    const DStationCertificates::Names names = ownNames();
    for (const QString &host : names.hostNames) {
        // The map can hold several entries of one kind, so values() fetches all DNS names. The
        // comparison is an exact one, upper and lower case included.
        if (!carried.values(QSsl::DnsEntry).contains(host))
            return true;
    }
    for (const QString &address : names.addresses) {
        // Addresses are compared parsed, not as text, because one IPv6 address has several
        // spellings: "::1" and "0:0:0:0:0:0:0:1" are equal here, and a text comparison would ask
        // for a renewal each time.
        bool found = false;
        for (const QString &ip : carried.values(QSsl::IpAddressEntry))
            found = found || QHostAddress(ip) == QHostAddress(address);
        if (!found)
            return true;
    }
    return false;
}

// Issues a new station certificate and client package under the existing CA. The CA file is not
// rewritten, so clients that trust this CA accept the renewed certificate without a new import.
bool DCertificateManagerPrivate::renewOwnMaterialImpl()
{
    if (!q) {
        D_LOG(critical) << "DCertificateManagerPrivate::renewOwnMaterialImpl: null public pointer";
        return false;
    }
    if (!ownMaterial || !customConfigured) {
        D_LOG(debug) << c_sslTag << "DCertificateManager: No material of the station's own to renew";
        return false;
    }
    D_LOG(debug) << c_sslTag << "DCertificateManager: Renewing the station's own certificates";
    const QString authorityPassword = DPasswordCrypto::decrypt(scrambledAuthorityPassword, false);
    DStationCertificates renewed;
    // The tests run in this order and stop at the first failure: no password, no reading of the CA
    // package, no issuing. All three end in the same message, and nothing has been written by
    // then.
    if (authorityPassword.isEmpty() || !renewed.loadAuthority(readWhole(ownAuthorityPath()), authorityPassword)
        || !renewed.issue(ownNames())) {
        const QString error = QStringLiteral("The station's certificates cannot be renewed: its CA in %1 cannot be read")
                                  .arg(ownAuthorityPath());
        D_LOG(critical) << "DCertificateManager:" << qUtf8Printable(error);
        emit q->errorOccurred(error);
        return false;
    }

    const QString packagePassword = randomPassword();
    const QString clientPassword = randomPassword();
    NewFiles files;
    // Targets are the current paths, so the file names in the configuration stay valid and only
    // the two passwords change. The CA package and its password are left alone.
    files.add(customP12Path(), renewed.stationPackage(packagePassword));
    files.add(ownClientPath(), renewed.clientPackage(clientPassword));
    const auto refuse = [this](const QString &error) {
        D_LOG(critical) << "DCertificateManager:" << qUtf8Printable(error);
        emit q->errorOccurred(error);
        return false;
    };
    if (!files.stage())
        return refuse(QStringLiteral("The station's renewed certificates cannot be written to %1").arg(customDir));
    DCertificateMaterial candidate;
    // The staged package is paired with the CA file already installed, the same combination that
    // will be in use after the renewal.
    if (!readCustomMaterial(files.staged(0), packagePassword, customCaPath(), &candidate) || !checkMaterial(candidate))
        return refuse(QStringLiteral("The station's renewed certificates do not load"));
    if (!files.install())
        return refuse(QStringLiteral("The station's renewed certificates cannot be written to %1").arg(customDir));
    // Two saved values are enough for the undo, as no other field changes in a renewal.
    const QString previousPackage = scrambledCustomPassword;
    const QString previousClient = scrambledClientPassword;
    scrambledCustomPassword = DPasswordCrypto::encrypt(packagePassword);
    scrambledClientPassword = DPasswordCrypto::encrypt(clientPassword);
    if (!saveModeConfig(DCertificateManager::CustomMode)) {
        scrambledCustomPassword = previousPackage;
        scrambledClientPassword = previousClient;
        files.rollback();
        return refuse(QStringLiteral("Cannot save the certificate configuration to %1").arg(configFile));
    }
    files.commit();

    installMaterial(candidate, DCertificateManager::CustomMode);
    auditLog(QStringLiteral("Own certificates renewed"),
             QStringLiteral("Valid until %1").arg(candidate.localCertificate.expiryDate().toString(Qt::ISODate)), false);
    D_LOG(info) << "DCertificateManager: INFO: The station's certificate was renewed under its own CA, valid until"
                << candidate.localCertificate.expiryDate().toString(Qt::ISODate);
    validateCertificates();
    // Only the certificates are announced; modeChanged is left to the methods that switch to other
    // material.
    emit q->certificatesChanged();
    return true;
}

// Writes the CA certificate, the client package under the caller's password and the client
// certificate into folder. The station's stored package and its password stay as they are. error
// may be null; the text is logged in either case.
bool DCertificateManagerPrivate::exportClientPackageImpl(const QString &folder, const QString &password,
                                                         QString *error) const
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        D_STATIC_LOG(warning) << "DCertificateManager: WARNING:" << qUtf8Printable(text);
        return false;
    };
    if (!ownMaterial || currentMode() != DCertificateManager::CustomMode)
        return fail(QStringLiteral("The station runs on no material of its own: it has no client package to give"));
    if (password.isEmpty())
        return fail(QStringLiteral("A client package needs a password"));
    // An empty decryption result skips the repackaging and leaves package empty, so a lost
    // password and an unreadable file meet in the one check below.
    const QString clientPassword = DPasswordCrypto::decrypt(scrambledClientPassword, false);
    const QByteArray package
        = clientPassword.isEmpty() ? QByteArray()
                                   : DStationCertificates::repackage(readWhole(ownClientPath()), clientPassword, password);
    const QByteArray authority = readWhole(customCaPath());
    if (package.isEmpty() || authority.isEmpty())
        return fail(QStringLiteral("The station's client package in %1 cannot be read").arg(customDir));
    QSslKey key;
    QSslCertificate certificate;
    // QBuffer takes a pointer to a byte array it may change, hence the copy of the const package.
    QByteArray bytes = package;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Opens the new package with the new password, which proves that the recipient can do so, and
    // yields the certificate for client.crt. The key is required by the call and not used further.
    if (!QSslCertificate::importPkcs12(&buffer, &key, &certificate, nullptr, password.toUtf8()))
        return fail(QStringLiteral("The station's client package cannot be made again"));
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("The folder %1 cannot be made").arg(folder));
    const QDir target(folder);
    // Only the package holds a private key and is written for the owner alone; the two
    // certificates are public. The first failed write ends the sequence.
    if (!writeWhole(target.filePath(QStringLiteral("station-ca.crt")), authority, false)
        || !writeWhole(target.filePath(QStringLiteral("client.p12")), package, true)
        || !writeWhole(target.filePath(QStringLiteral("client.crt")), certificate.toPem(), false))
        return fail(QStringLiteral("The folder %1 cannot be written").arg(folder));
    D_LOG(info) << "DCertificateManager: INFO: The station's CA and a client package were written to" << folder;
    return true;
}

// Collects the certificates of all matching files, sorted by file name so that the order does not
// depend on the file system. A missing folder or a file without a certificate adds nothing and is
// no error.
QList<QSslCertificate> DCertificateManagerPrivate::readPeerAuthorities() const
{
    QList<QSslCertificate> authorities;
    const QDir folder(peerAuthoritiesDir);
    const QStringList names = folder.entryList({ QStringLiteral("*.pem"), QStringLiteral("*.crt"), QStringLiteral("*.cer"),
                                                 QStringLiteral("*.der") },
                                               QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        const QByteArray bytes = readWhole(folder.filePath(name));
        QList<QSslCertificate> certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
        // The content decides, not the suffix: PEM is tried first because it may hold several
        // certificates, and DER only when that finds none. A .crt file can be either.
        if (certificates.isEmpty())
            certificates = QSslCertificate::fromData(bytes, QSsl::Der);
        for (const QSslCertificate &certificate : qAsConst(certificates)) {
            // The same authority stored twice, say as a.pem and b.der, is listed once, at the
            // place of the first file.
            if (!authorities.contains(certificate))
                authorities.append(certificate);
        }
    }
    return authorities;
}

// Covers just the CA package and the client package. The station package and the CA certificate
// lie under the custom paths, and the callers remove those themselves.
void DCertificateManagerPrivate::deleteOwnFiles()
{
    QFile::remove(ownAuthorityPath());
    QFile::remove(ownClientPath());
}

// Clears fields only and deletes nothing, so files that should go have to be removed before this
// call. The custom file names and their password are not touched.
void DCertificateManagerPrivate::forgetOwnMaterial()
{
    ownMaterial = false;
    ownStationName.clear();
    scrambledAuthorityPassword.clear();
    scrambledClientPassword.clear();
    // The file names return to their defaults instead of being emptied, so ownAuthorityPath() and
    // ownClientPath() keep naming a file rather than the bare directory.
    ownAuthorityFileName = c_ownAuthorityName;
    ownClientFileName = c_ownClientName;
}
