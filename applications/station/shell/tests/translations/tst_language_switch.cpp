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
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>
#include <test_support/tree_paths.h>

using PanelTest::PanelStation;

namespace {

//! The station's languages read from the shipped languages file, as the program reads them at start.
bool loadStationLanguages(PanelStation &station)
{
    // The languages file names its text files after the program.
    QCoreApplication::setApplicationName(QStringLiteral("stationapp"));
    return station.isValid()
        && LanguagesManagement::loadAvailableLanguages(
               &station.engine(), StationTest::buildPath(QStringLiteral(STATION_PROGRAM_FOLDER)))
        == 0;
}

} // namespace

class TestLanguageSwitch : public QObject
{
    Q_OBJECT

private slots:
    void theShownScreenFollowsTheLanguage();
    void numbersFieldsFollowTheLanguage_data();
    void numbersFieldsFollowTheLanguage();
};

void TestLanguageSwitch::theShownScreenFollowsTheLanguage()
{
    PanelStation station;
    QVERIFY(loadStationLanguages(station));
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

void TestLanguageSwitch::numbersFieldsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::newRow("English") << "en_GB" << "12.34 Nm" << "5.5";
    QTest::newRow("French") << "fr_FR" << "12,34 Nm" << "5,5";
}

// A number field of the screens writes its value as the station's language
// does, and reads what the operator types the same way; the value it keeps
// is the same number.
void TestLanguageSwitch::numbersFieldsFollowTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    PanelStation station;
    QVERIFY(loadStationLanguages(station));
    LanguagesManagement::setCurrentLanguageCode(language);
    QCOMPARE(LanguagesManagement::getCurrentLanguageCode(), language);

    QQmlComponent component(&station.engine());
    component.setData("import QtQuick 2.15\nimport Station.Controls 1.0\nUiSpinBox { value: 1234; to: 100000; suffix: \"Nm\" }",
        QUrl(QStringLiteral("qrc:/numbers_field.qml")));
    QScopedPointer<QObject> field(component.create());
    QVERIFY2(field, qPrintable(component.errorString()));
    QCOMPARE(field->property("textEditor").value<QObject *>()->property("text").toString(), shown);
    QVariant read;
    QVERIFY(QMetaObject::invokeMethod(field.data(), "valueFromText", Q_RETURN_ARG(QVariant, read), Q_ARG(QVariant, typed)));
    QCOMPARE(read.toInt(), 550);
}

QTEST_MAIN(TestLanguageSwitch)
#include "tst_language_switch.moc"
