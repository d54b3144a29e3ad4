// What the header offers in each function mode: logging in, quitting and
// opening the configuration, over the real access control with logged
// users of chosen rights, on both kinds of station.
#include <station/shell/tests/application/access_users_fixture.h>
#include <station/shell/application/function_mode_rights.h>

#include <core/d_app_data.h>

#include <QTest>

using StationApplication::PageModelInputs;
using StationApplication::ProfileState;
namespace FunctionModeRights = StationApplication::FunctionModeRights;

Q_DECLARE_METATYPE(ProfileState)

class TestFunctionModeRights : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void userLoginFollowsTheModeAlone();
    void rightsOfTheMode_data();
    void rightsOfTheMode();
    void withoutAccessControlTheModeDecides();

private:
    StationTest::AccessUsers m_users { { "Q", "W", "C", "P", "T", "ORMJZ", "F" } };
};

void TestFunctionModeRights::initTestCase()
{
    QVERIFY(m_users.isLoaded());
}

void TestFunctionModeRights::userLoginFollowsTheModeAlone()
{
    QVERIFY(m_users.logIn(QString()));
    QString logins;
    for (int mode = DAppData::CeAfmNone; mode <= DAppData::CeAfmMaintenance; ++mode)
        logins += FunctionModeRights::userLogin(mode) ? QLatin1Char('1') : QLatin1Char('0');
    // None, Welcome, Configuration, Edition, Production, Consultation, Maintenance.
    QCOMPARE(logins, QStringLiteral("0101110"));
    QVERIFY(!FunctionModeRights::userLogin(7));
    QVERIFY(!FunctionModeRights::userLogin(-1));
}

void TestFunctionModeRights::rightsOfTheMode_data()
{
    QTest::addColumn<bool>("editorOnly");
    QTest::addColumn<QString>("roles");
    QTest::addColumn<ProfileState>("profile");
    // One digit per mode 0 to 6.
    QTest::addColumn<QString>("quit");
    QTest::addColumn<QString>("editConfiguration");

    const ProfileState none;
    const ProfileState notSelected { true, false, false, false };
    const ProfileState ready { true, true, false, false };
    const ProfileState edited { true, true, true, false };
    const ProfileState connecting { true, true, false, true };

    QTest::newRow("Q") << false << "Q" << none << "0100000"
                       << "0000000";
    QTest::newRow("W") << false << "W" << none << "0000000"
                       << "0100001";
    QTest::newRow("C") << false << "C" << none << "0000000"
                       << "0100001";
    QTest::newRow("P") << false << "P" << none << "0000000"
                       << "0100001";
    QTest::newRow("T") << false << "T" << none << "0000000"
                       << "0100001";
    QTest::newRow("ORMJZ") << false << "ORMJZ" << none << "0000000"
                           << "0000000";
    QTest::newRow("F") << false << "F" << none << "0100000"
                       << "0100001";
    QTest::newRow("nobody logged") << false << "" << none << "0000000"
                                   << "0000000";
    // On an editor-only station the profile decides, not the rights.
    QTest::newRow("editor-only, no profiles") << true << "F" << none << "0100000"
                                              << "0000000";
    QTest::newRow("editor-only, no profile selected") << true << "ORMJZ" << notSelected << "0000000"
                                                      << "0100001";
    QTest::newRow("editor-only, profile ready") << true << "ORMJZ" << ready << "0000000"
                                                << "0100001";
    QTest::newRow("editor-only, profile edited") << true << "F" << edited << "0100000"
                                                 << "0000000";
    QTest::newRow("editor-only, profile connecting") << true << "F" << connecting << "0100000"
                                                     << "0000000";
}

void TestFunctionModeRights::rightsOfTheMode()
{
    QFETCH(bool, editorOnly);
    QFETCH(QString, roles);
    QFETCH(ProfileState, profile);
    QFETCH(QString, quit);
    QFETCH(QString, editConfiguration);

    const PageModelInputs inputs = m_users.inputsFor(roles, editorOnly, profile);
    QVERIFY(inputs.accessControl);

    QString quits;
    QString edits;
    for (int mode = DAppData::CeAfmNone; mode <= DAppData::CeAfmMaintenance; ++mode) {
        quits += FunctionModeRights::quitApplication(mode, m_users.manager()) ? QLatin1Char('1') : QLatin1Char('0');
        edits += FunctionModeRights::editConfiguration(mode, inputs) ? QLatin1Char('1') : QLatin1Char('0');
    }
    QCOMPARE(quits, quit);
    QCOMPARE(edits, editConfiguration);
}

void TestFunctionModeRights::withoutAccessControlTheModeDecides()
{
    for (bool editorOnly : { false, true }) {
        PageModelInputs inputs;
        inputs.editorOnly = editorOnly;
        QString quits;
        QString edits;
        for (int mode = DAppData::CeAfmNone; mode <= DAppData::CeAfmMaintenance; ++mode) {
            quits += FunctionModeRights::quitApplication(mode, nullptr) ? QLatin1Char('1') : QLatin1Char('0');
            edits += FunctionModeRights::editConfiguration(mode, inputs) ? QLatin1Char('1') : QLatin1Char('0');
        }
        QCOMPARE(quits, QStringLiteral("0100000"));
        QCOMPARE(edits, QStringLiteral("0100001"));
    }
}

QTEST_GUILESS_MAIN(TestFunctionModeRights)
#include "tst_function_mode_rights.moc"
