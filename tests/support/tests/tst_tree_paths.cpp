#include <test_support/tree_paths.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

/*
 * The checkout and the build folder as a test program finds them when it
 * runs, whatever its working folder, and the relative paths it is compiled
 * with read against them.
 */
class TestTreePaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rootsAreTheTreeThisProgramWasBuiltFrom();
    void compiledPathsNameThisTestsFolders();

private:
    QTemporaryDir m_elsewhere;
};

void TestTreePaths::initTestCase()
{
    // The roots are found once, on the first question: asked from a folder
    // outside both trees, as a person running the program by hand may.
    QVERIFY(m_elsewhere.isValid());
    QVERIFY(QDir::setCurrent(m_elsewhere.path()));
}

void TestTreePaths::rootsAreTheTreeThisProgramWasBuiltFrom()
{
    const QString source = StationTest::sourceTree();
    const QString build = StationTest::buildTree();
    QVERIFY2(QFileInfo(source).isAbsolute(), qPrintable(source));
    QVERIFY2(QFileInfo(build).isAbsolute(), qPrintable(build));
    QVERIFY(QFileInfo::exists(source + QStringLiteral("/CMakeLists.txt")));
    QVERIFY(QFileInfo::exists(build + QStringLiteral("/CMakeCache.txt")));
    QVERIFY2(QCoreApplication::applicationFilePath().startsWith(build + QLatin1Char('/')),
        qPrintable(QCoreApplication::applicationFilePath()));
    QCOMPARE(StationTest::sourcePath(QStringLiteral("README.md")), source + QStringLiteral("/README.md"));
    QCOMPARE(StationTest::buildPath(QStringLiteral("bin")), build + QStringLiteral("/bin"));
}

void TestTreePaths::compiledPathsNameThisTestsFolders()
{
    QVERIFY(QFileInfo(QStringLiteral(STATION_TEST_SOURCE_FOLDER)).isRelative());
    QVERIFY(QFileInfo(QStringLiteral(STATION_TEST_BUILD_FOLDER)).isRelative());
    QVERIFY(
        QFileInfo::exists(StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/tst_tree_paths.cpp"))));
    QVERIFY(QFileInfo(StationTest::buildPath(QStringLiteral(STATION_TEST_BUILD_FOLDER))).isDir());
}

QTEST_GUILESS_MAIN(TestTreePaths)
#include "tst_tree_paths.moc"
