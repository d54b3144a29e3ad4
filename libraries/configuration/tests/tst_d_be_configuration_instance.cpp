#include <configuration/d_be_configuration.h>

#include <utilities/ui/keyboard_management.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/temporary_station.h>
#include <test_support/tree_paths.h>
#include <utilities/io/zip_archive.h>

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using StationTest::TemporaryStation;

/*
 * The station's instance as the application makes it: an update archive
 * waiting in the configuration directory is applied before the file is
 * read. A process has one instance, so this program holds one test.
 */
class TestBeConfigurationInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("PATH",
            QFile::encodeName(StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/fakes:")))
                + qgetenv("PATH"));
        QCOMPARE(QStandardPaths::findExecutable(QStringLiteral("timedatectl")),
            StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/fakes/timedatectl")));
        qputenv("FAKE_TIMEDATECTL_RECORD", m_station.filePath(QStringLiteral("timedatectl.calls")).toUtf8());
        // Loading hands the keyboard layout on; the compositor's real file stays out of reach all the same.
        KeyboardManagement::setCompositorConfigFilePath(m_station.filePath(QStringLiteral("weston.ini")));
        PreConfiguration::init(QCoreApplication::instance());
    }

    void waitingArchiveIsAppliedFirst()
    {
        const QString configuration = m_station.makeFolder(QStringLiteral("config"));
        m_station.writeFile(QStringLiteral("config/config_system.json"),
            R"({"general": {"workplace_name": "ST1"}, "regionalSettings": {"city": "Paris"}})");
        const QString update = m_station.writeFile(
            QStringLiteral("update/config_update.json"), R"({"general": {"workplace_name": "ST2"}})");
        const QString archive = configuration + QStringLiteral("/config.cfg");
        {
            Zip zip;
            QVERIFY(zip.CreateInMemory(archive.toStdString()));
            QVERIFY(zip.AddFile(update.toStdString(), "config_update.json"));
            zip.Close();
        }
        QVERIFY(PreConfiguration::updateData(QStringLiteral("configDirPath"), configuration));
        QVERIFY(PreConfiguration::updateData(QStringLiteral("isEditorOnly"), false));

        // Deleted at the end of the case: its synchronisation threads must not outlive Qt.
        const std::unique_ptr<DBeConfiguration> owned(DBeConfiguration::initInstance(nullptr));
        DBeConfiguration *instance = owned.get();
        QVERIFY(instance);

        QCOMPARE(instance->workplaceName(), QStringLiteral("ST2"));
        QCOMPARE(instance->configurationFileName(), QStringLiteral("config_system.json"));
        QVERIFY(!QFile::exists(archive));
        QVERIFY(!QFile::exists(configuration + QStringLiteral("/config_update.json")));
        // Outside editor-only mode the directories run the file synchronisation.
        QVERIFY(instance->syncManager());
    }

private:
    TemporaryStation m_station;
};

QTEST_GUILESS_MAIN(TestBeConfigurationInstance)
#include "tst_d_be_configuration_instance.moc"
