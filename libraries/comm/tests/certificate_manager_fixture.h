#pragma once

#include <comm/d_certificate_manager.h>
#include <comm/d_comm_settings.h>
#include <comm/d_password_crypto.h>

#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/tls/test_certificates.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

/*!
 * One certificates directory for managers made with the public constructor:
 * config.json and custom/ in a temporary folder, with helpers to lay out
 * custom material before a manager starts and to compare what is on disk.
 */
class CertificatesDirectory
{
public:
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString customPath() const { return m_dir.path() + QStringLiteral("/custom"); }
    QString configPath() const { return m_dir.path() + QStringLiteral("/config.json"); }

    //! A manager reading this directory, loaded and validated.
    std::unique_ptr<DCertificateManager> makeManager() const
    {
        PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), m_dir.path());
        return std::make_unique<DCertificateManager>(nullptr);
    }

    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    //! The PEM certificates of \a paths, one after the other, as one file's bytes.
    static QByteArray concatenated(const QStringList &paths)
    {
        QByteArray bytes;
        for (const QString &path : paths)
            bytes += readFile(path);
        return bytes;
    }

    /*!
     * Lays out custom material as a switch leaves it: the container of
     * \a identity as client.p12, the certificates of \a caPaths as ca.crt,
     * and config.json naming the custom mode with the scrambled password.
     */
    bool installCustom(const StationTest::TlsIdentity &identity, const QStringList &caPaths) const
    {
        QJsonObject config;
        config.insert(QStringLiteral("mode"), QStringLiteral("custom"));
        config.insert(QStringLiteral("custom_ca_file"), QStringLiteral("ca.crt"));
        config.insert(QStringLiteral("custom_p12_file"), QStringLiteral("client.p12"));
        config.insert(QStringLiteral("custom_p12_password_enc"), DPasswordCrypto::encrypt(identity.p12Password));
        return writeFile(customPath() + QStringLiteral("/client.p12"), readFile(identity.p12Path))
            && writeFile(customPath() + QStringLiteral("/ca.crt"), concatenated(caPaths))
            && writeFile(configPath(), QJsonDocument(config).toJson());
    }

    //! Every file of the directory, hidden ones too, by path relative to it, with its bytes; last good copies left out.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        const QDir root(m_dir.path());
        const QStringList folders{m_dir.path(), customPath()};
        for (const QString &folder : folders) {
            const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
            for (const QFileInfo &entry : entries) {
                // The copy of a file kept as its last good version follows every good read of it.
                if (entry.fileName().endsWith(QLatin1String(".last-good")))
                    continue;
                files.insert(root.relativeFilePath(entry.absoluteFilePath()), readFile(entry.absoluteFilePath()));
            }
        }
        return files;
    }

private:
    QTemporaryDir m_dir;
};

#include <test_support/wait_helpers.h>

#include <QHostAddress>
#include <QSslSocket>

/*!
 * One client handshake against a server on 127.0.0.1: the socket, whether
 * it became encrypted, and whether it failed (an error or a disconnect
 * before encryption). run() waits for one of the two.
 */
struct ClientHandshake
{
    QSslSocket socket;
    bool encrypted = false;
    bool failed = false;

    explicit ClientHandshake(const QSslConfiguration &configuration)
    {
        socket.setSslConfiguration(configuration);
        QObject::connect(&socket, &QSslSocket::encrypted, &socket, [this] { encrypted = true; });
        QObject::connect(&socket, &QAbstractSocket::errorOccurred, &socket, [this] { failed = true; });
        QObject::connect(&socket, &QAbstractSocket::disconnected, &socket, [this] { failed = true; });
    }

    //! Connects to \a port and checks the server against \a verifyName; true once the outcome is known.
    bool run(quint16 port, const QString &verifyName)
    {
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port, verifyName);
        return StationTest::waitUntil([this] { return encrypted || failed; });
    }
};
