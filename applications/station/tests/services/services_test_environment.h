#pragma once

#include "application_station.h"
#include "d_be_configuration.h"
#include "test_certificates.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace ServicesTest {

/*!
 * What the services' tests run in: a station without a GUI engine, its
 * configuration directory, a temporary certificates directory the station
 * points at, and test certificates made by the openssl command.
 */
struct Environment
{
    //! Call from initTestCase() under QVERIFY-style checks; stops the case on a failure.
    void setUp()
    {
        ApplicationTest::ApplicationStation::Options options;
        options.withGuiEngine = false;
        station = std::make_unique<ApplicationTest::ApplicationStation>(options);
        QVERIFY(station->isValid());
        QVERIFY(DBeConfiguration::initInstance(nullptr));
        configDir = DBeConfiguration::getInstance()->configurationDirectoryPath();
        QVERIFY(!configDir.isEmpty());
        QVERIFY(certificatesDir.isValid());
        PreConfiguration::updateData(QStringLiteral("certificatesDirPath"), certificatesDir.path());
        certificates = std::make_unique<StationTest::TestCertificates>();
        QVERIFY2(certificates->isValid(), qPrintable(certificates->errorString()));
    }

    void tearDown()
    {
        certificates.reset();
        station.reset();
    }

    std::unique_ptr<ApplicationTest::ApplicationStation> station;
    QTemporaryDir certificatesDir;
    std::unique_ptr<StationTest::TestCertificates> certificates;
    QString configDir;
};

} // namespace ServicesTest
