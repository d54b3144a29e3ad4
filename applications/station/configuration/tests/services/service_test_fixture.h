#pragma once

#include <station/shell/tests/application/application_station.h>
#include <station/configuration/services/be_service_base.h>
#include <comm/d_certificate_manager.h>
#include <configuration/d_be_configuration.h>
#include <test_support/station_configuration.h>
#include <test_support/tls/test_certificates.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

/*!
 * The common ground of the service back-ends' tests: a station without a
 * GUI engine, its configuration directory, a temporary certificates folder
 * named in the pre-configuration, and test certificates made by openssl.
 *
 * A test calls startStation() from initTestCase() and stopStation() from
 * cleanupTestCase(); a failed start fails initTestCase().
 */
class ServiceTestFixture : public QObject
{
    Q_OBJECT

protected:
    void startStation()
    {
        ApplicationTest::ApplicationStation::Options options;
        options.withGuiEngine = false;
        m_station = std::make_unique<ApplicationTest::ApplicationStation>(options);
        QVERIFY(m_station->isValid());
        QVERIFY(StationTest::stationConfiguration());
        m_configDir = DBeConfiguration::getInstance()->configurationDirectoryPath();
        QVERIFY(!m_configDir.isEmpty());
        QVERIFY(m_certificatesDir.isValid());
        PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), m_certificatesDir.path());
        m_certificates = std::make_unique<StationTest::TestCertificates>();
        QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));
        // As the station program does at its start: material of its own where it has none.
        QVERIFY(DCertificateManager::instance()->makeOwnMaterialWhereNone(QStringLiteral("ST-TEST")));
    }

    void stopStation()
    {
        m_certificates.reset();
        m_station.reset();
    }

    //! The path of the configuration file \a fileName in the station's configuration directory.
    QString configFilePath(const QString &fileName) const { return QDir(m_configDir).filePath(fileName); }
    //! Writes \a bytes as the configuration file \a fileName, whatever it held.
    void writeConfigFile(const QString &fileName, const QByteArray &bytes) const
    {
        QFile file(configFilePath(fileName));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    //! The bytes of the configuration file \a fileName; empty when it cannot be read.
    QByteArray readConfigFile(const QString &fileName) const
    {
        QFile file(configFilePath(fileName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    /*!
     * Runs one connection test of \a service and returns its result
     * (success, message), or an empty list when none came within
     * \a timeoutMs or more than one came, a late reply included.
     */
    static QList<QVariant> runConnectionTest(BeServiceBase &service, int timeoutMs = 20000)
    {
        QSignalSpy results(&service, &BeServiceBase::connectionTestResult);
        service.testConnection();
        if (!results.wait(timeoutMs))
            return {};
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return results.count() == 1 ? results.takeFirst() : QList<QVariant>();
    }

    //! Empties the certificates folder between test functions.
    void clearCertificatesFolder()
    {
        QDir(m_certificatesDir.path()).removeRecursively();
        QDir().mkpath(m_certificatesDir.path());
    }

    std::unique_ptr<ApplicationTest::ApplicationStation> m_station;
    QTemporaryDir m_certificatesDir;
    std::unique_ptr<StationTest::TestCertificates> m_certificates;
    QString m_configDir;
};
