// The services of an editor-only application object: its page lists and
// default tab, before any profile is current and once one is ready, the
// configuration button, and the saving of its configuration, which no
// reset holds back.
#include <station/shell/tests/application/application_station.h>
#include <station/shell/tests/application/file_times.h>
#include <station/profiles/tests/profiles_test_files.h>

#include <configuration/d_be_configuration.h>
#include <station/profiles/profile_model.h>
#include <station/profiles/profiles.h>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using ApplicationTest::ApplicationStation;

namespace {

QStringList namesWith(const QVariantList &entries, const QString &flag)
{
    QStringList names;
    for (const QVariant &entry : entries) {
        if (entry.toMap().value(flag).toBool())
            names << entry.toMap().value(QStringLiteral("name")).toString();
    }
    return names;
}

QStringList visibleNames(const QVariantList &entries)
{
    return namesWith(entries, QStringLiteral("visibility"));
}

//! The entries shown and allowed.
QStringList allowedNames(const QVariantList &entries)
{
    QStringList names;
    for (const QString &name : namesWith(entries, QStringLiteral("allowed")))
        if (visibleNames(entries).contains(name))
            names << name;
    return names;
}

} // namespace

class TestApplicationServicesEditor : public QObject
{
    Q_OBJECT

private slots:
    void editorOnlyStation();
    void readyProfileOpensTheEditor();
};

void TestApplicationServicesEditor::editorOnlyStation()
{
    ApplicationStation::Options options;
    options.editorOnly = true;
    ApplicationStation station(options);
    QVERIFY(station.isValid());
    Application *application = station.makeApplication();
    QVERIFY(application->isEditorOnly());
    DBeConfiguration *configuration = DBeConfiguration::getInstance();
    QVERIFY(configuration);

    // Without a current profile the configuration opens on the report templates.
    QCOMPARE(application->getConfigurationPagesDefaultIndex(), 8);
    QCOMPARE(visibleNames(application->getMainTilePagesModel()),
        QStringList({ "profile", "editor", "import", "export", "clone" }));
    QVERIFY(visibleNames(application->getConfigurationPagesModel()).contains(QStringLiteral("communication")));
    QVERIFY(!visibleNames(application->getConfigurationPagesModel()).contains(QStringLiteral("general")));
    QCOMPARE(application->getIndexOfPage(QStringLiteral("clone")), 8);
    // Without a current profile there is no profile to wait for: its configuration can be edited.
    QVERIFY(application->getEnableEditConfig());

    // Its configuration is written whatever the reset flag says, and the change is marked.
    const QString file = station.folder().filePath(QStringLiteral("configuration/config_system.json"));
    application->setConfigReseted();
    configuration->setWorkplaceName(QStringLiteral("EDITOR-1"));
    QVERIFY(ApplicationTest::ageFile(file));
    const QDateTime before = ApplicationTest::modificationTime(file);
    QSignalSpy changes(application, &Application::sigConfigChanged);
    application->saveConfigurationToFile();
    QVERIFY(ApplicationTest::modificationTime(file) > before);
    const QJsonObject document = QJsonDocument::fromJson(ApplicationTest::fileContents(file)).object();
    QCOMPARE(document.value(QStringLiteral("general")).toObject().value(QStringLiteral("workplace_name")).toString(),
        QStringLiteral("EDITOR-1"));
    QCOMPARE(changes.count(), 1);
    QVERIFY(application->configChanged());
}

// The editing tiles and the workplace tab wait for a current profile; a
// profile taken out of edit mode is ready and opens them, the workplace tab
// first; editing it again closes the editing tiles, not the profiles tile.
void TestApplicationServicesEditor::readyProfileOpensTheEditor()
{
    ApplicationStation::Options options;
    options.editorOnly = true;
    ApplicationStation station(options);
    QVERIFY(station.isValid());
    Application *application = station.makeApplication();
    auto *profiles = qobject_cast<Profiles *>(
        station.engine().rootContext()->contextProperty(QStringLiteral("profiles")).value<QObject *>());
    QVERIFY(profiles);
    const QStringList editing { "editor", "import", "export", "clone" };
    const auto allowedTiles = [application] { return allowedNames(application->getMainTilePagesModel()); };

    QCOMPARE(allowedTiles(), QStringList { "profile" });
    QVERIFY(!visibleNames(application->getConfigurationPagesModel()).contains(QStringLiteral("workplace")));

    ProfilesTest::saveProfile(QStringLiteral("Bench"), QString());
    profiles->updateProfilesList();
    QCOMPARE(profiles->proxyProfilesList()->rowCount(), 1);
    QSignalSpy pagesChanged(application, &Application::functionModeChanged);
    profiles->selectProfile(0);
    QVERIFY(pagesChanged.count() > 0);
    QVERIFY(profiles->currentProfile() && !profiles->currentProfile()->isEditMode());
    QCOMPARE(allowedTiles(), QStringList({ "profile" }) + editing);
    QVERIFY(visibleNames(application->getConfigurationPagesModel()).contains(QStringLiteral("workplace")));
    QCOMPARE(application->getConfigurationPagesDefaultIndex(), 3);

    QVERIFY(application->getEnableEditConfig());

    // Edited, it is no longer ready; chosen again, it leaves edit mode and the lists follow.
    profiles->currentProfile()->setIsEditMode(true);
    QCOMPARE(allowedTiles(), QStringList { "profile" });
    QVERIFY(!application->getEnableEditConfig());
    QCOMPARE(visibleNames(application->getMainTilePagesModel()), QStringList({ "profile" }) + editing);
    pagesChanged.clear();
    profiles->selectProfile(0);
    QCOMPARE(pagesChanged.count(), 1);
    QCOMPARE(allowedTiles(), QStringList({ "profile" }) + editing);
}

QTEST_MAIN(TestApplicationServicesEditor)
#include "tst_application_services_editor.moc"
