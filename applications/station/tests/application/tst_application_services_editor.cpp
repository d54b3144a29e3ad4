// The services of an editor-only application object, which has no
// profiles here: its page lists and default tab, the configuration button,
// and the saving of its configuration, which no reset holds back.
#include "application_station.h"
#include "file_times.h"

#include "d_be_configuration.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using ApplicationTest::ApplicationStation;

namespace {

QStringList visibleNames(const QVariantList &entries)
{
    QStringList names;
    for (const QVariant &entry : entries) {
        if (entry.toMap().value(QStringLiteral("visibility")).toBool())
            names << entry.toMap().value(QStringLiteral("name")).toString();
    }
    return names;
}

} // namespace

class TestApplicationServicesEditor : public QObject
{
    Q_OBJECT

private slots:
    void editorOnlyStation();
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

    // Without profiles the configuration opens on the communication tab.
    QCOMPARE(application->getConfigurationPagesDefaultIndex(), 14);
    QCOMPARE(visibleNames(application->getMainTilePagesModel()),
        QStringList({ "profile", "editor", "import", "export", "clone" }));
    QVERIFY(visibleNames(application->getConfigurationPagesModel()).contains(QStringLiteral("communication")));
    QVERIFY(!visibleNames(application->getConfigurationPagesModel()).contains(QStringLiteral("general")));
    QCOMPARE(application->getIndexOfPage(QStringLiteral("clone")), 8);
    // Nor can its configuration be edited.
    QVERIFY(!application->getEnableEditConfig());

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

QTEST_MAIN(TestApplicationServicesEditor)
#include "tst_application_services_editor.moc"
