#include <utilities/ui/languages_management.h>

#include <test_support/log_capture.h>
#include <test_support/tree_paths.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QtTest>

// A load whose offer leaves out the current language falls back to British
// English, even when that is not offered either. The manager is one
// process-wide object whose current language only a first load can change,
// so this runs in a program of its own.
class TestLanguagesUnofferedCurrent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void currentLanguageLeftOutOfTheOfferBecomesBritishEnglish();

private:
    QString hello() const { return m_engine.rootObjects().value(0)->property("t").toString(); }
    void writeLanguagesFile(const QString &folder, const QJsonObject &languages) const;

    QTemporaryDir m_folder;
    QQmlApplicationEngine m_engine;
};

void TestLanguagesUnofferedCurrent::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QCoreApplication::setApplicationName(QStringLiteral("stationapp"));
    m_engine.loadData("import QtQml 2.15\nQtObject { property string t: qsTrId(\"Test_Hello\") }");
    QCOMPARE(m_engine.rootObjects().size(), 1);
    QCOMPARE(hello(), QStringLiteral("Test_Hello"));
}

void TestLanguagesUnofferedCurrent::writeLanguagesFile(const QString &folder, const QJsonObject &languages) const
{
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/languages.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(languages).toJson());
}

void TestLanguagesUnofferedCurrent::currentLanguageLeftOutOfTheOfferBecomesBritishEnglish()
{
    const QString first = m_folder.filePath(QStringLiteral("first"));
    writeLanguagesFile(first, QJsonObject { { "languages", QJsonArray { "fr_BE" } } });
    QCOMPARE(LanguagesManagement::loadAvailableLanguages(&m_engine, first), 0);
    QVERIFY(LanguagesManagement::setCurrentLanguageCode(QStringLiteral("fr_BE")));

    // The English module's file holds the French texts, so that its
    // installation shows; the German module's file is no translation at
    // all, so that loading it would be logged.
    const QString second = m_folder.filePath(QStringLiteral("second"));
    QVERIFY(QDir().mkpath(second));
    QVERIFY(QFile::copy(StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER "/stationapp_fr_BE.qm")),
        second + QStringLiteral("/stationapp_en_GB.qm")));
    QFile junk(second + QStringLiteral("/stationapp_de.qm"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a translation file");
    junk.close();
    writeLanguagesFile(second,
        QJsonObject {
            { "languages", QJsonArray { "de" } },
            { "modules",
                QJsonArray {
                    QJsonObject { { "name", "english" }, { "files", QJsonObject { { "en_GB", "stationapp_en_GB" } } } },
                    QJsonObject { { "name", "german" }, { "files", QJsonObject { { "de", "stationapp_de" } } } },
                } },
        });

    StationTest::LogCapture log;
    QCOMPARE(LanguagesManagement::loadAvailableLanguages(&m_engine, second), 0);
    QCOMPARE(LanguagesManagement::getCurrentLanguageCode(), QStringLiteral("en_GB"));
    QCOMPARE(LanguagesManagement::getCurrentLanguage(), QStringLiteral("British English"));
    QVERIFY(!LanguagesManagement::getAvailableLanguages().values().contains(QStringLiteral("en_GB")));

    // Only the module with a file for en_GB is installed.
    QCOMPARE(hello(), QStringLiteral("Bonjour"));
    QVERIFY(!log.contains(QStringLiteral("ERROR: Failure to load translation file :")));

    QVERIFY(!LanguagesManagement::setCurrentLanguageCode(QStringLiteral("en_GB")));
    QCOMPARE(hello(), QStringLiteral("Bonjour"));
}

QTEST_MAIN(TestLanguagesUnofferedCurrent)
#include "tst_languages_unoffered_current.moc"
