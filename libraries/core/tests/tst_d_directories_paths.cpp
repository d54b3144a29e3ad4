/*
 * Checks the path registry on a fresh object per case: its answers while empty, which calls count
 * as a change, and which entries reach the configuration map. setPath() returns nothing, so the
 * captured log shows whether it stored a path. Many calls spell roles and kinds as literals, which
 * pins the text of the constants too.
 */
#include <core/d_directories_paths.h>

#include <test_support/log_capture.h>

#include <QtTest>

class TestDDirectoriesPaths : public QObject
{
    Q_OBJECT

private slots:
    void emptyRegistry();
    void setPathLogsOnlyChanges();
    void configMapReportsItsSevenKeys();
};

void TestDDirectoriesPaths::emptyRegistry()
{
    const DDirectoriesPaths paths;
    QCOMPARE(paths.getPath(QStringLiteral("results"), QStringLiteral("load")), QString());
    const QVariantMap map = paths.toConfigMap();
    // A QVariantMap returns its keys sorted, so this list is alphabetical and does not follow the
    // order in toConfigMap().
    QCOMPARE(map.keys(),
        QStringList({ "databasesDirectoryLoadPath", "databasesDirectorySavePath", "mediaDirectoryPath",
            "pdfReportsDirectoryLoadPath", "pdfReportsDirectorySavePath", "sequencesDirectoryPath",
            "templatesDirectoryPath" }));
    for (const QVariant &value : map)
        QCOMPARE(value.toString(), QString());
    QCOMPARE(
        DDirectoriesPaths::makeKey(QStringLiteral("results"), QStringLiteral("save")), QStringLiteral("results/save"));
}

void TestDDirectoriesPaths::setPathLogsOnlyChanges()
{
    DDirectoriesPaths paths;
    StationTest::LogCapture log;
    paths.setPath(QStringLiteral("media"), QStringLiteral("load"), QStringLiteral("/data/media"));
    // The repeated path has to stop before the log, leaving the single line counted below.
    paths.setPath(QStringLiteral("media"), QStringLiteral("load"), QStringLiteral("/data/media"));
    QCOMPARE(log.lines().size(), 1);
    QCOMPARE(log.lines().at(0).type, QtDebugMsg);
    const QStringList items = log.lines().at(0).items();
    QCOMPARE(items.value(2), QStringLiteral("static"));
    // The inner quotes are part of the message: logged QString values appear quoted, the literal
    // pieces between them do not.
    QCOMPARE(
        items.value(5), QStringLiteral(R"([-- AI --] DDirectoriesPaths::setPath: "media" / "load" = "/data/media")"));
    QCOMPARE(paths.getPath(QStringLiteral("media"), QStringLiteral("load")), QStringLiteral("/data/media"));
    // Keys are case-sensitive, so "Media" finds nothing.
    QCOMPARE(paths.getPath(QStringLiteral("Media"), QStringLiteral("load")), QString());

    // An empty path equals a missing entry, but replaces a registered one.
    log.clear();
    paths.setPath(QStringLiteral("media"), QStringLiteral("save"), QString());
    QCOMPARE(log.lines().size(), 0);
    paths.setPath(QStringLiteral("media"), QStringLiteral("load"), QString());
    QCOMPARE(log.lines().size(), 1);
    QCOMPARE(paths.getPath(QStringLiteral("media"), QStringLiteral("load")), QString());
}

void TestDDirectoriesPaths::configMapReportsItsSevenKeys()
{
    DDirectoriesPaths paths;
    const QStringList roles { DDirectoriesPaths::C_roleRawResults, DDirectoriesPaths::C_rolePdfResults,
        DDirectoriesPaths::C_roleSequences, DDirectoriesPaths::C_roleTemplates, DDirectoriesPaths::C_roleMedia,
        DDirectoriesPaths::C_roleToolBackups, DDirectoriesPaths::C_roleScripts, DDirectoriesPaths::C_roleCertificates };
    for (const QString &role : roles) {
        // Each path spells out its own key, such as "/results/save", so a role or kind mixed up in
        // the map shows in the comparison. Of the 16 entries, seven reach the map.
        for (const QString &kind : { DDirectoriesPaths::C_pathTypeLoad, DDirectoriesPaths::C_pathTypeSave })
            paths.setPath(role, kind, QLatin1Char('/') + role + QLatin1Char('/') + kind);
    }
    // Tool backups have no configuration key, so they are read through getPath().
    QCOMPARE(paths.getPath(QStringLiteral("toolBackups"), QStringLiteral("save")), QStringLiteral("/toolBackups/save"));
    const QVariantMap expected {
        { "databasesDirectoryLoadPath", "/results/load" },
        { "databasesDirectorySavePath", "/results/save" },
        { "pdfReportsDirectoryLoadPath", "/pdfResults/load" },
        { "pdfReportsDirectorySavePath", "/pdfResults/save" },
        { "sequencesDirectoryPath", "/sequences/load" },
        { "templatesDirectoryPath", "/templates/load" },
        { "mediaDirectoryPath", "/media/load" },
    };
    // Comparing whole maps also catches an unexpected extra key.
    QCOMPARE(paths.toConfigMap(), expected);
}

// The registry needs no window system, so a core application is enough.
QTEST_GUILESS_MAIN(TestDDirectoriesPaths)
#include "tst_d_directories_paths.moc"
