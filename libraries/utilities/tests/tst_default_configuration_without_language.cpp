/*
 * Checks that createDefaultConfigurationFiles() fails and leaves neither configuration file behind
 * when the language cannot be set in the built-in default. The single test points the managers at
 * a temporary home, makes the configuration folder, calls the function and looks at the log and
 * the disk.
 */
#include <utilities/ui/keyboard_management.h>
#include <utilities/ui/languages_management.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <test_support/log_capture.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// This program's built-in default configuration has no "regionalSettings.language".
class TestDefaultConfigurationWithoutLanguage : public QObject
{
    Q_OBJECT

private slots:
    void nothingIsWritten();
};

void TestDefaultConfigurationWithoutLanguage::nothingIsWritten()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // The variables have to be set before PreConfiguration::init(), so that standard paths point
    // into the temporary home.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    const QString compositorFile = home.filePath(QStringLiteral("weston.ini"));
    // The file is not created here, so its presence at the end shows that the call made it.
    KeyboardManagement::setCompositorConfigFilePath(compositorFile);
    PreConfiguration::init(QCoreApplication::instance());
    const QString folder = home.filePath(QStringLiteral("config/station"));
    // The folder exists beforehand, so a missing folder cannot be the reason for the failure; the
    // log line below names the expected one.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(PreConfiguration::updateData(QStringLiteral("configDirPath"), folder));

    StationTest::LogCapture log;
    QVERIFY(!LanguagesManagement::createDefaultConfigurationFiles());
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to set language in configuration file")), 1);
    QVERIFY(!QFileInfo::exists(PreConfiguration::configurationFilePath()));
    QVERIFY(!QFileInfo::exists(PreConfiguration::elementsConfigFilePath()));
    // The keyboard layout is applied all the same.
    QVERIFY(QFileInfo::exists(compositorFile));
}

QTEST_GUILESS_MAIN(TestDefaultConfigurationWithoutLanguage)
#include "tst_default_configuration_without_language.moc"
