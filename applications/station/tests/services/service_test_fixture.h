#pragma once

#include "application_station.h"
#include "d_be_configuration.h"
#include "test_certificates.h"

#include <QDir>
#include <QObject>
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
        QVERIFY(DBeConfiguration::initInstance(nullptr));
        m_configDir = DBeConfiguration::getInstance()->configurationDirectoryPath();
        QVERIFY(!m_configDir.isEmpty());
        QVERIFY(m_certificatesDir.isValid());
        PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), m_certificatesDir.path());
        m_certificates = std::make_unique<StationTest::TestCertificates>();
        QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));
    }

    void stopStation()
    {
        m_certificates.reset();
        m_station.reset();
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
