// Switching the language on a running station, as the program does with
// the language stored in the regional settings: LanguagesManagement reads
// the shipped languages file beside the program, installs the station's
// texts of the chosen language and has the engine re-translate, so a
// screen already shown reads in the new language at once, and a message
// the back-end writes afterwards comes in it too.
#include <station/production/tests/panel_station.h>

#include <utilities/ui/languages_management.h>

#include <access_management/access_control_manager.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QTest>
#include <test_support/tree_paths.h>

using PanelTest::PanelStation;

class TestLanguageSwitch : public QObject
{
    Q_OBJECT

private slots:
    void theShownScreenFollowsTheLanguage();
};

void TestLanguageSwitch::theShownScreenFollowsTheLanguage()
{
    // The languages file names its text files after the program.
    QCoreApplication::setApplicationName(QStringLiteral("stationapp"));
    PanelStation station;
    QVERIFY(station.isValid());
    QCOMPARE(LanguagesManagement::loadAvailableLanguages(
                 &station.engine(), StationTest::buildPath(QStringLiteral(STATION_PROGRAM_FOLDER))),
        0);
    QCOMPARE(LanguagesManagement::getCurrentLanguageCode(), QStringLiteral("en_GB"));

    QQuickItem *panel = station.loadPanel(QUrl(QStringLiteral("qrc:/login/SelectUser.qml")), {}, QSize(800, 400));
    QVERIFY2(panel, qPrintable(station.qmlErrors().join(QLatin1Char('\n'))));
    QQuickItem *loginButton = station.item(QStringLiteral("loginButton"));
    QQuickItem *cancelButton = station.item(QStringLiteral("cancelButton"));
    QVERIFY(loginButton && cancelButton);
    QCOMPARE(loginButton->property("title").toString(), QStringLiteral("Login"));
    QCOMPARE(cancelButton->property("title").toString(), QStringLiteral("Cancel"));

    QVERIFY(LanguagesManagement::setCurrentLanguageCode(QStringLiteral("fr_FR")));
    QCOMPARE(loginButton->property("title").toString(), QStringLiteral("Connexion"));
    QCOMPARE(cancelButton->property("title").toString(), QStringLiteral("Annuler"));

    // The access control's refusal of an unknown badge, written after the switch.
    QVERIFY(station.typeText(station.item(QStringLiteral("userField")), QStringLiteral("424242")));
    station.key(Qt::Key_Return);
    QTRY_COMPARE(station.item(QStringLiteral("loginErrorText"))->property("text").toString(),
        QStringLiteral("Utilisateur inconnu"));

    QVERIFY(LanguagesManagement::setCurrentLanguageCode(QStringLiteral("en_GB")));
    QCOMPARE(loginButton->property("title").toString(), QStringLiteral("Login"));
}

QTEST_MAIN(TestLanguageSwitch)
#include "tst_language_switch.moc"
