#include <utilities/ui/languages_management.h>
#include <utilities/models/list_item.h>

#include <test_support/log_capture.h>
#include <test_support/tree_paths.h>

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QtTest>

// The manager is one process-wide object whose load adds to what an earlier
// load left, so the cases run in order: failed loads first, then the one
// real load and the language switches that follow it.
class TestLanguagesManagement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void missingOrUnreadableFileOffersNothing();
    void emptyLanguageListIsOnlyLogged();
    void loadOffersLanguagesAndModules();
    void switchingRetranslatesQml();
    void aFileThatFailsToLoadDropsTheModuleTranslator();
    void selectingByNativeName();

private:
    QString hello() const { return m_engine.rootObjects().value(0)->property("t").toString(); }
    void writeLanguagesFile(const QString &folder, const QJsonObject &languages) const;

    QTemporaryDir m_folder;
    QQmlApplicationEngine m_engine;
};

void TestLanguagesManagement::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QCoreApplication::setApplicationName(QStringLiteral("stationapp"));
    StationTest::LogCapture log;
    m_engine.loadData("import QtQml 2.15\nQtObject { property string t: qsTrId(\"Test_Hello\") }");
    QCOMPARE(m_engine.rootObjects().size(), 1);
    QCOMPARE(log.lines().size(), 0);
    QCOMPARE(hello(), QStringLiteral("Test_Hello"));
}

void TestLanguagesManagement::writeLanguagesFile(const QString &folder, const QJsonObject &languages) const
{
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/languages.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(languages).toJson());
}

void TestLanguagesManagement::missingOrUnreadableFileOffersNothing()
{
    StationTest::LogCapture log;
    QCOMPARE(LanguagesManagement::loadAvailableLanguages(&m_engine, m_folder.filePath(QStringLiteral("none"))), -1);
    QVERIFY(log.contains(QStringLiteral("ERROR: Failure to find language configuration file")));

    const QString broken = m_folder.filePath(QStringLiteral("broken"));
    QVERIFY(QDir().mkpath(broken));
    QFile file(broken + QStringLiteral("/languages.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"languages\": [");
    file.close();
    QCOMPARE(LanguagesManagement::loadAvailableLanguages(&m_engine, broken + QLatin1Char('/')), -1);
    QVERIFY(log.contains(QStringLiteral("ERROR: Failure to load language configuration file")));

    QVERIFY(LanguagesManagement::getAvailableLanguages().isEmpty());
    QCOMPARE(LanguagesManagement::getLanguagesModel()->rowCount(), 0);
    QCOMPARE(LanguagesManagement::getCurrentLanguageCode(), QStringLiteral("en_GB"));
}

void TestLanguagesManagement::emptyLanguageListIsOnlyLogged()
{
    StationTest::LogCapture log;
    LanguagesManagement::initLanguages(QVariantMap { { QStringLiteral("languages"), QVariantList() } });
    QCOMPARE(log.count(QStringLiteral("ERROR: No translation lauguage available")), 1);
    QVERIFY(LanguagesManagement::getAvailableLanguages().isEmpty());
}

void TestLanguagesManagement::loadOffersLanguagesAndModules()
{
    const QString translations = m_folder.filePath(QStringLiteral("app/translations"));
    QVERIFY(QDir().mkpath(translations));
    QVERIFY(QFile::copy(StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER "/stationapp_fr_BE.qm")),
        translations + QStringLiteral("/stationapp_fr_BE.qm")));
    QFile junk(translations + QStringLiteral("/stationapp_de.qm"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a translation file");
    junk.close();

    writeLanguagesFile(m_folder.filePath(QStringLiteral("app")),
        QJsonObject {
            { "directory", "translations" },
            { "languages", QJsonArray { "fr_FR", "fr_BE", "en_GB", "de" } },
            { "modules",
                QJsonArray {
                    QJsonObject { { "name", "other" }, { "files", QJsonObject { { "de", "other_de" } } } },
                    QJsonObject { { "name", "station" },
                        { "files",
                            QJsonObject { { "fr_BE", "stationapp_fr_BE" }, { "en_GB", "stationapp_en_GB_x" },
                                { "de", "stationapp_de" } } } },
                } },
        });

    StationTest::LogCapture log;
    QCOMPARE(LanguagesManagement::loadAvailableLanguages(&m_engine, m_folder.filePath(QStringLiteral("app"))), 0);

    // fr_FR and fr_BE share their native name; the later one stays.
    const QMap<QString, QString> expected { { QStringLiteral("français"), QStringLiteral("fr_BE") },
        { QStringLiteral("British English"), QStringLiteral("en_GB") },
        { QStringLiteral("Deutsch"), QStringLiteral("de") } };
    QCOMPARE(LanguagesManagement::getAvailableLanguages(), expected);

    const auto *model = static_cast<OLM_ListItem *>(LanguagesManagement::getLanguagesModel());
    QStringList items;
    for (const QSharedPointer<ListItem> &item : model->m_items)
        items << item->baseName() + QLatin1Char('/') + item->reference().toString();
    QCOMPARE(items, QStringList({ "qrc:/flags/be.svg/fr_BE", "qrc:/flags/gb.svg/en_GB", "qrc:/flags/de.svg/de" }));

    const QList<StationTest::LogCapture::Line> missing = log.linesContaining(QStringLiteral("WARNING: Language file"));
    QCOMPARE(missing.size(), 1);
    QCOMPARE(missing.at(0).type, QtWarningMsg);
    QVERIFY(missing.at(0).message().contains(QStringLiteral("stationapp_en_GB_x")));
    QVERIFY(missing.at(0).message().endsWith(QStringLiteral("does not exist")));
    QVERIFY(!log.contains(QStringLiteral("other_de")));

    // en_GB stays current, and no module has a file for it.
    QCOMPARE(LanguagesManagement::getCurrentLanguageCode(), QStringLiteral("en_GB"));
    QCOMPARE(hello(), QStringLiteral("Test_Hello"));
    QVERIFY(LanguagesManagement::isValidModelIndex(2));
    QVERIFY(!LanguagesManagement::isValidModelIndex(3));
    QVERIFY(!LanguagesManagement::isValidModelIndex(-1));
}

void TestLanguagesManagement::switchingRetranslatesQml()
{
    QVERIFY(!LanguagesManagement::setCurrentLanguageCode(QStringLiteral("fr_FR")));
    QVERIFY(LanguagesManagement::setCurrentLanguageCode(QStringLiteral("fr_BE")));
    QCOMPARE(hello(), QStringLiteral("Bonjour"));
    QCOMPARE(qtTrId("DAppData_Assembly"), QStringLiteral("Vissage"));

    StationTest::LogCapture log;
    QVERIFY(!LanguagesManagement::setCurrentLanguageCode(QStringLiteral("fr_BE")));
    QCOMPARE(log.lines().size(), 0);

    QCOMPARE(LanguagesManagement::getCurrentLanguage(), QStringLiteral("français"));
    QCOMPARE(LanguagesManagement::getCurrentISO639LanguageCode(QStringLiteral("zz")), QStringLiteral("fr"));

    // English has no file: the French translator stays installed.
    LanguagesManagement::applyLanguage(1);
    QCOMPARE(LanguagesManagement::getCurrentLanguageCode(), QStringLiteral("en_GB"));
    QCOMPARE(LanguagesManagement::getCurrentISO639LanguageCode(QStringLiteral("zz")), QStringLiteral("en"));
    QCOMPARE(hello(), QStringLiteral("Bonjour"));

    LanguagesManagement::applyLanguage(7);
    QCOMPARE(LanguagesManagement::getCurrentLanguageCode(), QStringLiteral("en_GB"));
}

void TestLanguagesManagement::aFileThatFailsToLoadDropsTheModuleTranslator()
{
    StationTest::LogCapture log;
    LanguagesManagement::applyLanguage(2);
    QCOMPARE(LanguagesManagement::getCurrentLanguageCode(), QStringLiteral("de"));
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to load translation file :")), 1);
    QCOMPARE(hello(), QStringLiteral("Test_Hello"));

    // The module gets a new translator when its language comes back.
    QVERIFY(LanguagesManagement::setCurrentLanguageCode(QStringLiteral("fr_BE")));
    QCOMPARE(hello(), QStringLiteral("Bonjour"));
}

void TestLanguagesManagement::selectingByNativeName()
{
    LanguagesManagement::setCurrentLanguage(QStringLiteral("Deutsch"));
    QCOMPARE(LanguagesManagement::getCurrentLanguageCode(), QStringLiteral("de"));
    // Selecting by name does not re-translate.
    QCOMPARE(hello(), QStringLiteral("Bonjour"));

    LanguagesManagement::setCurrentLanguage(QStringLiteral("Klingon"));
    QCOMPARE(LanguagesManagement::getCurrentLanguageCode(), QStringLiteral("en_GB"));
    QVERIFY(!LanguagesManagement::setCurrentLanguageCode(QStringLiteral("en_GB")));
}

QTEST_MAIN(TestLanguagesManagement)
#include "tst_languages_management.moc"
