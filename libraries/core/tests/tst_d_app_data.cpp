/*
 * Checks that DAppData gives matching answers about sequence steps and statuses by tag, by id and
 * by position, and that QML can read its names and call its methods. initTestCase() writes a small
 * language folder, loads it and registers the QML singleton, on which the later cases build. The
 * tables and the current language are shared by the whole process, so a case that switches
 * language affects those after it. Refused lookups are recognised by their empty answers and by
 * the messages caught in a LogCapture.
 */
#include <core/d_app_data.h>
#include <utilities/ui/languages_management.h>

#include <test_support/log_capture.h>
#include <test_support/tree_paths.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The catalogue and the status list are built once per process, in the
// language of their first use: the cases build them in English first and
// only then switch to French. The order of the cases matters.
class TestDAppData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() first and the other cases in the order declared here, so moving
    // a declaration changes which case first fills the shared tables.
    void initTestCase();
    void qmlReadsTheNamesAsWritten();
    void statusNamesKeepTheirFirstLanguage();
    void imageExtensionsFollowTheImageReader();
    void lookupsByTag_data();
    void lookupsByTag();
    void lookupsById();
    void lookupsByPosition();
    void paletteGroupsStepsByCategory();
    void stepNamesKeepTheirFirstLanguage();

private:
    // Lives as long as the test object, so the translation files stay in place while later cases
    // switch language; its destructor then removes the folder.
    QTemporaryDir m_folder;
};

void TestDAppData::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QCoreApplication::setApplicationName(QStringLiteral("stationapp"));
    // The catalogue lands beside languages.json under the base name the JSON gives for fr_BE,
    // there without the .qm suffix.
    QVERIFY(QFile::copy(StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER "/stationapp_fr_BE.qm")),
        m_folder.filePath(QStringLiteral("stationapp_fr_BE.qm"))));
    QFile languages(m_folder.filePath(QStringLiteral("languages.json")));
    QVERIFY(languages.open(QIODevice::WriteOnly));
    // Both languages are offered, but only fr_BE names a file. English therefore has no
    // translations, which is why later cases expect bare identifiers such as "DAppData_Assembly"
    // as English texts.
    languages.write(QJsonDocument(QJsonObject {
                                      { "languages", QJsonArray { "en_GB", "fr_BE" } },
                                      { "modules",
                                          QJsonArray { QJsonObject { { "name", "station" },
                                              { "files", QJsonObject { { "fr_BE", "stationapp_fr_BE" } } } } } },
                                  })
                        .toJson());
    // Closing writes out the buffered JSON; loadAvailableLanguages() could otherwise find an
    // incomplete file.
    languages.close();
    QCOMPARE(LanguagesManagement::loadAvailableLanguages(nullptr, m_folder.path()), 0);
    // The next case refers to AppData by name in QML, so the registration has to come before it.
    DAppData::registerQmlSingleton();
}

void TestDAppData::qmlReadsTheNamesAsWritten()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Each property binds one name or call. The '' + before the colours makes JavaScript turn them
    // into text, so they compare as strings such as "#c7c7c7". The last binding indexes the status
    // list with CeSesActive, and so ties that enumerator to the entry tagged "V", at position 1.
    component.setData("import QtQml 2.15\n"
                      "import App 1.0\n"
                      "QtObject {\n"
                      "    property string seqIn: AppData.C_seqInStep\n"
                      "    property int vision: AppData.CeSstVision\n"
                      "    property string edgeColor: '' + AppData.C_grapEdgeLineColor\n"
                      "    property string selectedColor: '' + AppData.C_grapEdgeSelectedLineColor\n"
                      "    property int production: AppData.CeAfmProduction\n"
                      "    property int statusCount: AppData._ceSesNbr\n"
                      "    property int backupTools: AppData.C_toolTypeBkpTightening\n"
                      "    property var statuses: AppData.getSequenceStatusModel()\n"
                      "    property int tighteningId: AppData.getStepTypeIdFromTag(AppData.C_tighteningStep)\n"
                      "    property string visionTag: AppData.getStepTypeTagFromId(AppData.CeSstVision)\n"
                      "    property string visionIcon: AppData.getStepIconFromId(AppData.CeSstVision)\n"
                      "    property int paletteSize: AppData.getAvailableStepsModel().length\n"
                      "    property string activeTag: AppData.getSequenceStatusModel()[AppData.CeSesActive].tag\n"
                      "}\n",
        QUrl());
    // Has to start before create(), which evaluates the bindings and so emits their warnings.
    // Errors in the QML text itself leave root null and are reported through errorString().
    StationTest::LogCapture log;
    // create() hands the object to its caller. Declared after the engine, it is also destroyed
    // before it.
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    // A name that does not bind only warns: the component is made all the same.
    QCOMPARE(log.lines().size(), 0);
    QCOMPARE(root->property("seqIn").toString(), QStringLiteral("link in"));
    QCOMPARE(root->property("vision").toInt(), 24);
    QCOMPARE(root->property("edgeColor").toString(), QStringLiteral("#c7c7c7"));
    QCOMPARE(root->property("selectedColor").toString(), QStringLiteral("#103d6b"));
    QCOMPARE(root->property("production").toInt(), 4);
    // This enumerator and the length of the status list, compared below, must agree: a status
    // added to one has to be added to the other.
    QCOMPARE(root->property("statusCount").toInt(), 4);
    QCOMPARE(root->property("backupTools").toInt(), 128);
    QCOMPARE(root->property("statuses").toList().size(), 4);
    QCOMPARE(root->property("tighteningId").toInt(), 19);
    QCOMPARE(root->property("visionTag").toString(), QStringLiteral("vision"));
    QCOMPARE(root->property("visionIcon").toString(), QStringLiteral("icon-vision"));
    // 20 steps and 3 separators; paletteGroupsStepsByCategory() checks them one by one.
    QCOMPARE(root->property("paletteSize").toInt(), 23);
    QCOMPARE(root->property("activeTag").toString(), QStringLiteral("V"));

    // The QML text above does not use these names, so they are read from C++ directly.
    QCOMPARE(DAppData::C_configurationScreenNamePrinters, QStringLiteral("printer"));
    QCOMPARE(DAppData::C_tileScreenNameProfiles, QStringLiteral("profile"));
    QCOMPARE(DAppData::C_seqOutStep, QStringLiteral("link out"));
    QCOMPARE(DAppData::C_toolTypeUnknown, -1);
}

// Takes the status list in English, switches to French and expects the very same list again, names
// included.
void TestDAppData::statusNamesKeepTheirFirstLanguage()
{
    const QVariantList statuses = DAppData::getSequenceStatusModel();
    QCOMPARE(statuses.size(), 4);
    const QStringList tags { "T", "V", "C", "D" };
    for (int i = 0; i < statuses.size(); ++i) {
        const QVariantMap status = statuses.at(i).toMap();
        // An entry's value equals its position, which lets QML index the list with a status
        // enumerator.
        QCOMPARE(status.value(QStringLiteral("value")).toInt(), i);
        QCOMPARE(status.value(QStringLiteral("tag")).toString(), tags.at(i));
    }
    // No French yet: an identifier without translation is its own text.
    QCOMPARE(statuses.at(1).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("SequenceEditor_Active"));

    QVERIFY(LanguagesManagement::setCurrentLanguageCode(QStringLiteral("fr_BE")));
    // Proves that the French catalogue is in use. Without this check, the unchanged list below
    // could just as well mean that the translation had failed to load.
    QCOMPARE(qtTrId("SequenceEditor_Active"), QStringLiteral("Actif"));
    QCOMPARE(DAppData::getSequenceStatusModel(), statuses);
    // Puts English back as the language the following cases start from.
    QVERIFY(LanguagesManagement::setCurrentLanguageCode(QStringLiteral("en_GB")));
}

void TestDAppData::imageExtensionsFollowTheImageReader()
{
    // The expectation is built from the reader's own formats, so it follows the image plug-ins
    // installed on the machine. A format "png" gives "*.png", and the order has to match as well.
    QStringList expected;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        expected << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    // Two empty lists would compare equal and prove nothing.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(DAppData::getSupportedImageExtensions(), expected);
}

// Qt Test calls this before lookupsByTag(), which then runs once per row. A row holds a tag, the
// four answers expected for it and the message each lookup should log; id 0 marks a tag that is
// not a step.
void TestDAppData::lookupsByTag_data()
{
    // Names and types have to match the QFETCH lines of lookupsByTag().
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QUuid>("plugin");
    QTest::addColumn<QString>("logged");

    // The first three rows share this plug-in identifier, digitalOutput has another, and the
    // remaining rows expect a null one.
    const QUuid tightening("{5643e712-6ad6-4976-ac38-7077b29f601b}");
    const QString toolAction = DAppData::C_stepCategoryToolAction;
    QTest::newRow("tightening") << "tightening" << 19 << "icon-vissage" << toolAction << tightening << QString();
    QTest::newRow("vision") << "vision" << 24 << "icon-vision" << toolAction << tightening << QString();
    QTest::newRow("external tightening") << "externalTightening" << 7 << "icon-tighteningfromdata" << toolAction
                                         << tightening << QString();
    QTest::newRow("digital output") << "digitalOutput" << 5 << "icon-digitalouput" << toolAction
                                    << QUuid("{67bee246-30d4-440f-a74d-eb9a84b1f757}") << QString();
    // A known step may lack an icon and a plug-in: these empty answers come with a valid id and
    // without a message, so emptiness alone does not mean a refused tag.
    QTest::newRow("sequence begin") << "link in" << 13 << QString() << "stepCategoryStartSequence" << QUuid()
                                    << QString();
    QTest::newRow("sub-sequence") << "subIn" << 16 << "icon-login-light"
                                  << "stepCategorySubSequence" << QUuid() << QString();
    QTest::newRow("undecided") << "undecided" << 25 << "icon-help"
                               << "stepCategoryProccessing" << QUuid() << QString();
    QTest::newRow("general object of a sequence file")
        << "tab" << 0 << QString() << QString() << QUuid() << "ERROR: Unmanaged step tag : tab";
    QTest::newRow("tags are case-sensitive")
        << "Tightening" << 0 << QString() << QString() << QUuid() << "ERROR: Unmanaged step tag : Tightening";
    QTest::newRow("separator") << "_separator_" << 0 << QString() << QString() << QUuid()
                               << "ERROR: Unmanaged step tag : _separator_";
    // An empty tag gets the same empty answers as an unknown one, but silently.
    QTest::newRow("empty tag") << QString() << 0 << QString() << QString() << QUuid() << QString();
}

void TestDAppData::lookupsByTag()
{
    QFETCH(QString, tag);
    QFETCH(int, id);
    QFETCH(QString, icon);
    QFETCH(QString, category);
    QFETCH(QUuid, plugin);
    QFETCH(QString, logged);

    StationTest::LogCapture log;
    QCOMPARE(int(DAppData::getStepTypeIdFromTag(tag)), id);
    QCOMPARE(DAppData::getStepIconFromTag(tag), icon);
    QCOMPARE(DAppData::getStepCategoryFromTag(tag), category);
    QCOMPARE(DAppData::getStepPlluginUuidFromTag(tag), plugin);
    // Each of the four lookups above logs the refusal itself, so an unknown tag gives the same
    // text four times. A further tag lookup added above would change this count.
    const QStringList expected
        = logged.isEmpty() ? QStringList() : QStringList(QList<QString>() << logged << logged << logged << logged);
    QStringList messages;
    for (const StationTest::LogCapture::Line &line : log.lines())
        messages << line.message();
    QCOMPARE(messages, expected);
    // A known step must lead back from its id to the same data: 19 gives "tightening" again, with
    // the same icon, category and plug-in. Id 0 has no tag to return to.
    if (id != 0) {
        QCOMPARE(DAppData::getStepTypeTagFromId(DAppData::EnSequenceStepType(id)), tag);
        QCOMPARE(DAppData::getStepIconFromId(DAppData::EnSequenceStepType(id)), icon);
        QCOMPARE(DAppData::getStepCategoryFromId(DAppData::EnSequenceStepType(id)), category);
        QCOMPARE(DAppData::getStepPlluginUuidFromId(DAppData::EnSequenceStepType(id)), plugin);
    }
}

void TestDAppData::lookupsById()
{
    StationTest::LogCapture log;
    // The two enumerators that are not steps are refused with an empty tag and one message each.
    QCOMPARE(DAppData::getStepTypeTagFromId(DAppData::CeSstUndefined), QString());
    QCOMPARE(DAppData::getStepTypeTagFromId(DAppData::_CeSstNbr), QString());
    QCOMPARE(log.count(QStringLiteral("ERROR: Invalid step Id : CeSstUndefined")), 1);
    QCOMPARE(log.count(QStringLiteral("ERROR: Invalid step Id : _CeSstNbr")), 1);

    // Drops the two expected errors, so that the final check for an empty log covers the name
    // lookups alone.
    log.clear();
    // The undecided step exists but has no name: by id and by tag it gives an empty text without
    // any message, unlike the refused ids above.
    QCOMPARE(DAppData::getStepName(DAppData::CeSstUndecided), QString());
    QCOMPARE(DAppData::getStepName(QStringLiteral("undecided")), QString());
    QCOMPARE(DAppData::getStepName(QStringLiteral("tightening")), QStringLiteral("DAppData_Assembly"));
    QCOMPARE(DAppData::getStepNameTranslatedFromTag(QStringLiteral("vision")), QStringLiteral("DAppData_Vision"));
    QCOMPARE(log.lines().size(), 0);
}

// Positions count from 0 and are not ids: vision has id 24 but stands at position 19, and
// undecided, id 25, at position 24, the last one.
void TestDAppData::lookupsByPosition()
{
    QVariantMap item;
    QVERIFY(DAppData::getStepModelItem(item, 19));
    QCOMPARE(item.value(QStringLiteral("tag")).toString(), QStringLiteral("vision"));
    QVERIFY(DAppData::getStepModelItem(item, 24));
    QCOMPARE(item.value(QStringLiteral("tag")).toString(), QStringLiteral("undecided"));
    QCOMPARE(item.value(QStringLiteral("text")).toString(), QString());

    StationTest::LogCapture log;
    // 25 is the first position past the end. The call returns false, logs once and leaves the map
    // as it was, so it still holds the undecided step.
    QVERIFY(!DAppData::getStepModelItem(item, 25));
    QCOMPARE(item.value(QStringLiteral("tag")).toString(), QStringLiteral("undecided"));
    QCOMPARE(log.lines().size(), 1);
    // Only the start and the end of the message are compared, which leaves the wording between
    // them free.
    QVERIFY(log.lines().at(0).message().startsWith(QStringLiteral("ERROR: Steps model index : 25")));
    QVERIFY(log.lines().at(0).message().endsWith(QStringLiteral("out of range : [0, 25[")));
}

void TestDAppData::paletteGroupsStepsByCategory()
{
    const QVariantList palette = DAppData::getAvailableStepsModel();
    QStringList tags;
    for (const QVariant &element : palette)
        tags << element.toMap().value(QStringLiteral("tag")).toString();
    const QString separator = DAppData::C_STEPS_SEPARATOR;
    // Separators stand between groups, with none at either end. Steps such as "link in", "subIn"
    // and "undecided" have ids but are not offered in the palette.
    QCOMPARE(tags,
        QStringList({ "tightening", "externalTightening", "picking", "digitalInput", "digitalOutput", "labelPrint",
            "photoInput", "analogInput", "measurement", "vision", separator, "inputPolling", "stopInputPolling",
            separator, "userInput", "buttonInput", "message", separator, "variablesExtractor", "switch", "externalData",
            "externalResults", "toolBackup" }));
    for (int i = 0; i < palette.size(); ++i) {
        const QVariantMap element = palette.at(i).toMap();
        // A separator is the shared c_separatorMap itself. It has no "text" key at all, so code
        // reading the palette has to tell it apart by tag or value.
        if (tags.at(i) == separator) {
            QCOMPARE(element, DAppData::c_separatorMap);
            QCOMPARE(element.value(QStringLiteral("value")).toInt(), 26);
            QVERIFY(!element.contains(QStringLiteral("text")));
        } else {
            // Seven keys per step: a key added to the step entries has to be counted here. The
            // name must not be empty, as a step without one could not be labelled.
            QCOMPARE(element.size(), 7);
            QVERIFY(!element.value(QStringLiteral("text")).toString().isEmpty());
        }
    }
}

// Runs last and leaves French switched on, so a case added after it would start in that language.
void TestDAppData::stepNamesKeepTheirFirstLanguage()
{
    QVERIFY(LanguagesManagement::setCurrentLanguageCode(QStringLiteral("fr_BE")));
    QCOMPARE(qtTrId("DAppData_Assembly"), QStringLiteral("Vissage"));
    QCOMPARE(DAppData::getStepName(QStringLiteral("tightening")), QStringLiteral("DAppData_Assembly"));
    // The palette has to show the same kept name as getStepName(); its first entry is the
    // tightening step.
    QCOMPARE(DAppData::getAvailableStepsModel().at(0).toMap().value(QStringLiteral("text")).toString(),
        QStringLiteral("DAppData_Assembly"));
}

// Creates the application object that translations and the QML engine need. The .moc include has
// to follow because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestDAppData)
#include "tst_d_app_data.moc"
