#include <utilities/ui/keyboard_management.h>
#include <utilities/models/list_item.h>
#include <test_support/log_capture.h>
#include <test_support/temporary_station.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

// The codes of the layout list, in the order the executable carries them.
const QStringList c_listedCodes = QStringLiteral(
    "cz fr de it es gb us -- af al ad ara am az bd by be bt ba brai br bg kh ca cd cn hr dk epo ee et fo fi ge gh "
    "gr gn hu is in ir iq ie il jp nec_vndr/jp kz kr kg la latam lv lt mk mv ml mt mao mn me ma mm np nl ng no pk "
    "pl pt ro ru sn rs sk si za lk se ch sy tw tj tz th tr tm ua uz vn")
                                      .split(QLatin1Char(' '));

enum class Selection { ByCode, ByForcedCode, ByText, ByIndex };

// The parent of the compositor's folder, which the compositor-path test
// entry covers with a tmpfs of its own.
const QString c_compositorParent = QStringLiteral("/etc/xdg");
// Names the file that the unprivileged child run writes.
const char c_unprivilegedTargetVariable[] = "STATION_TEST_UNPRIVILEGED_TARGET";

/*!
 * Whether \a folder is covered by the tmpfs of a private-mount test entry:
 * the entry names it, and the mount table of this process shows the tmpfs
 * "station-test" on top of it. Nothing may be written below the real folder.
 */
bool isPrivateTestMount(const QString &folder)
{
    if (qEnvironmentVariable("STATION_TEST_TMPFS_MOUNT") != folder)
        return false;
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // Of mounts stacked on one folder, the last one listed is the one seen.
    bool covered = false;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 3 && fields.at(1) == folder.toUtf8())
            covered = fields.at(0) == "station-test" && fields.at(2) == "tmpfs";
    }
    return covered;
}

bool writeBytes(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

// The layouts are loaded once per process, by loadReadsEveryListedLayout()
// unless a single test function runs on its own.
bool layoutsLoaded()
{
    return KeyboardManagement::getKeyboardLayoutsModel()->rowCount() > 0
        || KeyboardManagement::loadAvailableKeyboardLayouts() == 0;
}

} // namespace

Q_DECLARE_METATYPE(Selection)

class TestKeyboardManagement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void nothingIsSelectableBeforeLoading();
    void missingLayoutListIsFatal();
    void loadReadsEveryListedLayout();
    void displayTexts_data();
    void displayTexts();

    void selection_data();
    void selection();

    void applyRewritesKeymapLines_data();
    void applyRewritesKeymapLines();
    void applyCreatesMissingFileEmpty();
    void applyIntoMissingFolderFails();
    void failedWriteKeepsTheFile();
    void defaultCompositorPathIsWritten();
    void folderRefusingTemporaryFilesIsWrittenDirectly();
    void writeAsUnprivilegedUser();

private:
    TemporaryStation m_station;
};

void TestKeyboardManagement::initTestCase()
{
    // Never let a test reach the panel's real compositor file: redirect
    // first, before anything could apply a layout.
    const QString real = KeyboardManagement::compositorConfigFilePath();
    KeyboardManagement::setCompositorConfigFilePath(m_station.filePath(QStringLiteral("weston/weston.ini")));
    QCOMPARE(real, QStringLiteral("/etc/xdg/weston/weston.ini"));
    QVERIFY(m_station.isValid());
}

void TestKeyboardManagement::nothingIsSelectableBeforeLoading()
{
    if (KeyboardManagement::getKeyboardLayoutsModel()->rowCount() > 0)
        QSKIP("the layouts are loaded already");
    QCOMPARE(KeyboardManagement::getCurrentKeyboardLayoutCode(), QStringLiteral("gb"));
    QCOMPARE(KeyboardManagement::getCurrentKeyboardLayout(), QString());
    QVERIFY(KeyboardManagement::getKeyboardLayouts().isEmpty());
    QVERIFY(!KeyboardManagement::isValidModelIndex(0));
    QVERIFY(!KeyboardManagement::setCurrentKeyboardLayoutCode(QStringLiteral("fr"), true));
    QVERIFY(!KeyboardManagement::setCurrentKeyboardLayoutIndex(0));
    QVERIFY(!KeyboardManagement::setCurrentKeyboardLayout(QStringLiteral("fr - France")));
    QCOMPARE(KeyboardManagement::getCurrentKeyboardLayoutCode(), QStringLiteral("gb"));
}

void TestKeyboardManagement::missingLayoutListIsFatal()
{
    Q_CLEANUP_RESOURCE(keymap_resources);
    LogCapture log;
    const int result = KeyboardManagement::loadAvailableKeyboardLayouts();
    Q_INIT_RESOURCE(keymap_resources);

    QCOMPARE(result, -1);
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to get keyboard layout map file")), 1);
    const LogCapture::Line line
        = log.linesContaining(QStringLiteral("ERROR: Failure to get keyboard layout map file")).first();
    QCOMPARE(line.type, QtCriticalMsg);
    QVERIFY(line.message().contains(QStringLiteral(":/data/keymap.txt")));
    QCOMPARE(KeyboardManagement::getKeyboardLayoutsModel()->rowCount(), 0);
}

void TestKeyboardManagement::loadReadsEveryListedLayout()
{
    OLM_ListItem *model = KeyboardManagement::getKeyboardLayoutsModel();
    if (model->rowCount() > 0)
        QSKIP("the layouts are loaded already");
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(model, SIGNAL(changed()));

    QCOMPARE(KeyboardManagement::loadAvailableKeyboardLayouts(), 0);
    QCOMPARE(model->rowCount(), 89);
    QCOMPARE(changed.count(), 89);

    QStringList codes;
    int selectable = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        codes.append(model->m_items.at(row)->reference().toString());
        if (KeyboardManagement::setCurrentKeyboardLayoutIndex(row))
            ++selectable;
    }
    QCOMPARE(codes, c_listedCodes);
    QCOMPARE(selectable, 88);
    QVERIFY(KeyboardManagement::isValidModelIndex(88));
    QVERIFY(!KeyboardManagement::isValidModelIndex(89));
    QVERIFY(!KeyboardManagement::isValidModelIndex(-1));
}

void TestKeyboardManagement::displayTexts_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");

    QTest::newRow("first favourite") << 0 << QStringLiteral("cz - Czechia");
    QTest::newRow("gb") << 5 << QStringLiteral("gb - United Kingdom");
    QTest::newRow("us") << 6 << QStringLiteral("us - USA");
    QTest::newRow("separator") << 7 << QStringLiteral("-- - --");
    QTest::newRow("first after the separator") << 8 << QStringLiteral("af - Afghanistan");
    QTest::newRow("language name") << 11 << QStringLiteral("ara - Arabic");
    QTest::newRow("braille") << 19 << QStringLiteral("brai - Braille");
    QTest::newRow("name with a comma, out of order") << 24 << QStringLiteral("cd - Congo, Democratic Republic of the");
    QTest::newRow("esperanto") << 28 << QStringLiteral("epo - Esperanto");
    QTest::newRow("code with a slash") << 45 << QStringLiteral("nec_vndr/jp - Japan (PC-98xx Series)");
    QTest::newRow("latin american") << 50 << QStringLiteral("latam - Latin American");
    QTest::newRow("last") << 88 << QStringLiteral("vn - Vietnam");
}

void TestKeyboardManagement::displayTexts()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    QVERIFY(layoutsLoaded());
    const QStringList texts = KeyboardManagement::getKeyboardLayouts();
    QCOMPARE(texts.size(), 89);
    QCOMPARE(texts.at(row), text);
}

void TestKeyboardManagement::selection_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<Selection>("selection");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("after");

    QTest::newRow("same code") << "fr" << Selection::ByCode << QVariant("fr") << false << "fr";
    QTest::newRow("same code forced") << "fr" << Selection::ByForcedCode << QVariant("fr") << true << "fr";
    QTest::newRow("other code") << "fr" << Selection::ByCode << QVariant("de") << true << "de";
    QTest::newRow("separator code") << "fr" << Selection::ByForcedCode << QVariant("--") << false << "fr";
    QTest::newRow("upper case code") << "fr" << Selection::ByForcedCode << QVariant("FR") << false << "fr";
    QTest::newRow("empty code") << "fr" << Selection::ByForcedCode << QVariant("") << false << "fr";
    QTest::newRow("unknown code") << "fr" << Selection::ByForcedCode << QVariant("xx") << false << "fr";

    QTest::newRow("current text") << "fr" << Selection::ByText << QVariant("fr - France") << false << "fr";
    QTest::newRow("bare code") << "fr" << Selection::ByText << QVariant("de") << true << "de";
    QTest::newRow("text of another layout") << "fr" << Selection::ByText << QVariant("us - USA") << true << "us";
    QTest::newRow("separator text") << "fr" << Selection::ByText << QVariant("-- - --") << false << "fr";
    QTest::newRow("unknown text") << "fr" << Selection::ByText << QVariant("xx - Nowhere") << false << "fr";
    QTest::newRow("code with a slash") << "fr" << Selection::ByText << QVariant("nec_vndr/jp - Japan (PC-98xx Series)")
                                       << true << "nec_vndr/jp";

    QTest::newRow("separator row") << "fr" << Selection::ByIndex << QVariant(7) << false << "fr";
    QTest::newRow("first row, already current") << "cz" << Selection::ByIndex << QVariant(0) << true << "cz";
    QTest::newRow("last row") << "fr" << Selection::ByIndex << QVariant(88) << true << "vn";
    QTest::newRow("after the last row") << "fr" << Selection::ByIndex << QVariant(89) << false << "fr";
    QTest::newRow("negative row") << "fr" << Selection::ByIndex << QVariant(-1) << false << "fr";
}

void TestKeyboardManagement::selection()
{
    QFETCH(QString, current);
    QFETCH(Selection, selection);
    QFETCH(QVariant, argument);
    QFETCH(bool, result);
    QFETCH(QString, after);
    QVERIFY(layoutsLoaded());

    QVERIFY(KeyboardManagement::setCurrentKeyboardLayoutCode(current, true));
    switch (selection) {
    case Selection::ByCode:
        QCOMPARE(KeyboardManagement::setCurrentKeyboardLayoutCode(argument.toString(), false), result);
        break;
    case Selection::ByForcedCode:
        QCOMPARE(KeyboardManagement::setCurrentKeyboardLayoutCode(argument.toString(), true), result);
        break;
    case Selection::ByText:
        QCOMPARE(KeyboardManagement::setCurrentKeyboardLayout(argument.toString()), result);
        break;
    case Selection::ByIndex:
        QCOMPARE(KeyboardManagement::setCurrentKeyboardLayoutIndex(argument.toInt()), result);
        break;
    }
    QCOMPARE(KeyboardManagement::getCurrentKeyboardLayoutCode(), after);
    QVERIFY(KeyboardManagement::getCurrentKeyboardLayout().startsWith(after + QStringLiteral(" - ")));
}

void TestKeyboardManagement::applyRewritesKeymapLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("keyboard section") << QByteArray("[keyboard]\nkeymap_layout=us\n")
                                      << QByteArray("[keyboard]\nkeymap_layout=de\n");
    QTest::newRow("every section, other lines kept") << QByteArray(
        "[core]\nshell=desktop-shell.so\nkeymap_layout=fr\n\n[keyboard]\nkeymap_layout=us\nkeymap_variant=nodeadkeys\n")
                                                     << QByteArray(
                                                            "[core]\nshell=desktop-shell.so\nkeymap_layout=de\n\n["
                                                            "keyboard]\nkeymap_layout=de\nkeymap_variant=nodeadkeys\n");
    QTest::newRow("indented or other case kept") << QByteArray("[keyboard]\n  keymap_layout=us\nKeymap_layout=us\n")
                                                 << QByteArray("[keyboard]\n  keymap_layout=us\nKeymap_layout=us\n");
    QTest::newRow("no keymap line added")
        << QByteArray("[keyboard]\nkeymap_model=pc105\n") << QByteArray("[keyboard]\nkeymap_model=pc105\n");
    QTest::newRow("carriage returns dropped, last line ended")
        << QByteArray("[keyboard]\r\nkeymap_layout=us\r\n# end") << QByteArray("[keyboard]\nkeymap_layout=de\n# end\n");
    QTest::newRow("UTF-8 kept") << QByteArray("# clavier fran\xc3\xa7"
                                              "ais\nkeymap_layout=us\n")
                                << QByteArray("# clavier fran\xc3\xa7"
                                              "ais\nkeymap_layout=de\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray();
}

void TestKeyboardManagement::applyRewritesKeymapLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QVERIFY(layoutsLoaded());
    const QString path = m_station.writeFile(QStringLiteral("weston/weston.ini"), before);
    QCOMPARE(KeyboardManagement::compositorConfigFilePath(), path);

    QVERIFY(KeyboardManagement::setCurrentKeyboardLayoutCode(QStringLiteral("de"), true));
    LogCapture log;
    KeyboardManagement::applyKeyboardLayout();
    QCOMPARE(m_station.readFile(QStringLiteral("weston/weston.ini")), after);
    QVERIFY(log.lines().isEmpty());
}

void TestKeyboardManagement::applyCreatesMissingFileEmpty()
{
    m_station.makeFolder(QStringLiteral("weston"));
    QFile::remove(KeyboardManagement::compositorConfigFilePath());

    KeyboardManagement::applyKeyboardLayout();
    QVERIFY(QFile::exists(KeyboardManagement::compositorConfigFilePath()));
    QCOMPARE(m_station.readFile(QStringLiteral("weston/weston.ini")), QByteArray());
}

void TestKeyboardManagement::applyIntoMissingFolderFails()
{
    QVERIFY(layoutsLoaded());
    const QString path = m_station.filePath(QStringLiteral("absent/weston.ini"));
    KeyboardManagement::setCompositorConfigFilePath(path);
    QVERIFY(KeyboardManagement::setCurrentKeyboardLayoutCode(QStringLiteral("it"), true));

    LogCapture log;
    KeyboardManagement::m_instance.updateKeyboardLayout();
    KeyboardManagement::setCompositorConfigFilePath(m_station.filePath(QStringLiteral("weston/weston.ini")));

    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to open the keyboard layout configuration file")), 1);
    QCOMPARE(log.lines().first().type, QtCriticalMsg);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(KeyboardManagement::getCurrentKeyboardLayoutCode(), QStringLiteral("it"));
}

// Run by the private-mount CTest entry, which mounts a small tmpfs in a mount
// namespace of this process alone and names it in STATION_TEST_TMPFS_MOUNT.
void TestKeyboardManagement::failedWriteKeepsTheFile()
{
    const QString mountPoint = qEnvironmentVariable("STATION_TEST_TMPFS_MOUNT");
    if (mountPoint.isEmpty())
        QSKIP("needs the tmpfs of the private-mount test entry");
    QVERIFY(layoutsLoaded());

    // Exactly one page, the block of a tmpfs, which the longer code below
    // makes overflow once the file system is full.
    const int c_page = int(sysconf(_SC_PAGESIZE));
    QByteArray before("[keyboard]\nkeymap_layout=us\n# ");
    before.append(QByteArray(c_page - before.size() - 1, '-')).append('\n');
    const QString path = mountPoint + QStringLiteral("/weston.ini");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), qint64(c_page));
    }
    QFile filler(mountPoint + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray page(c_page, 'x');
    int pages = 0;
    while (pages < 100000 && filler.write(page) == page.size())
        ++pages;
    filler.close();
    QVERIFY(pages < 100000);

    KeyboardManagement::setCompositorConfigFilePath(path);
    QVERIFY(KeyboardManagement::setCurrentKeyboardLayoutCode(QStringLiteral("nec_vndr/jp"), true));
    LogCapture log;
    KeyboardManagement::applyKeyboardLayout();
    KeyboardManagement::setCompositorConfigFilePath(m_station.filePath(QStringLiteral("weston/weston.ini")));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to write the keyboard layout configuration file")), 1);
}

// Run by the compositor-path CTest entry: the real path, under a tmpfs that
// covers /etc/xdg for this process alone.
void TestKeyboardManagement::defaultCompositorPathIsWritten()
{
    if (!isPrivateTestMount(c_compositorParent))
        QSKIP("needs the private tmpfs over /etc/xdg of the compositor-path test entry");
    QVERIFY(layoutsLoaded());
    const QString path = QString::fromLatin1(KeyboardManagement::DefaultCompositorConfigFilePath);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(writeBytes(path, "[keyboard]\nkeymap_layout=us\n"));

    KeyboardManagement::setCompositorConfigFilePath(QString());
    QCOMPARE(KeyboardManagement::compositorConfigFilePath(), path);
    QVERIFY(KeyboardManagement::setCurrentKeyboardLayoutCode(QStringLiteral("de"), true));
    LogCapture log;
    KeyboardManagement::applyKeyboardLayout();
    KeyboardManagement::setCompositorConfigFilePath(m_station.filePath(QStringLiteral("weston/weston.ini")));

    QCOMPARE(readBytes(path), QByteArray("[keyboard]\nkeymap_layout=de\n"));
    QVERIFY(log.lines().isEmpty());
}

// Run by the compositor-path CTest entry. A user who may write the
// compositor's file but not create files beside it still gets the layout
// written: the file is then written directly instead of being replaced.
void TestKeyboardManagement::folderRefusingTemporaryFilesIsWrittenDirectly()
{
    if (!isPrivateTestMount(c_compositorParent))
        QSKIP("needs the private tmpfs over /etc/xdg of the compositor-path test entry");
    if (geteuid() != 0)
        QSKIP("needs root to hand the file to an unprivileged user");
    const passwd *nobody = getpwnam("nobody");
    if (!nobody)
        QSKIP("no user nobody here");

    // The folder belongs to root and refuses the unprivileged user; the file is his.
    const QString folder = c_compositorParent + QStringLiteral("/weston");
    const QString path = folder + QStringLiteral("/weston.ini");
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    QVERIFY(writeBytes(path, "[keyboard]\nkeymap_layout=us\n"));
    QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    // The child's own temporary folder, since this one's is root's alone.
    const QString childTemp = c_compositorParent + QStringLiteral("/tmp");
    QVERIFY(QDir().mkpath(childTemp));
    QCOMPARE(::chmod(QFile::encodeName(childTemp).constData(), 01777), 0);

    const QStringList asNobody { QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
        QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
        QCoreApplication::applicationFilePath() };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), childTemp);
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const auto runAsNobody = [&](const QStringList &arguments, QByteArray &output) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("setpriv"), asNobody + arguments);
        const bool finished = child.waitForFinished(30000);
        output = child.readAll();
        return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    };
    QByteArray output;
    if (!runAsNobody({ QStringLiteral("-functions") }, output))
        QSKIP(qPrintable(QStringLiteral("this program cannot run as nobody here: ") + QString::fromLocal8Bit(output)));

    environment.insert(QString::fromLatin1(c_unprivilegedTargetVariable), path);
    QVERIFY2(runAsNobody({ QStringLiteral("writeAsUnprivilegedUser") }, output), output.constData());
    QVERIFY2(output.contains("PASS   : TestKeyboardManagement::writeAsUnprivilegedUser()"), output.constData());

    QCOMPARE(readBytes(path), QByteArray("[keyboard]\nkeymap_layout=de\n"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("weston.ini") });
}

// The child run of folderRefusingTemporaryFilesIsWrittenDirectly(), as nobody.
void TestKeyboardManagement::writeAsUnprivilegedUser()
{
    const QString path = qEnvironmentVariable(c_unprivilegedTargetVariable);
    if (path.isEmpty())
        QSKIP("run by folderRefusingTemporaryFilesIsWrittenDirectly() only");
    QVERIFY(geteuid() != 0);
    QVERIFY(!QFileInfo(QFileInfo(path).path()).isWritable());
    QVERIFY(layoutsLoaded());

    KeyboardManagement::setCompositorConfigFilePath(path);
    QVERIFY(KeyboardManagement::setCurrentKeyboardLayoutCode(QStringLiteral("de"), true));
    LogCapture log;
    KeyboardManagement::applyKeyboardLayout();
    KeyboardManagement::setCompositorConfigFilePath(m_station.filePath(QStringLiteral("weston/weston.ini")));
    QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().value(0).message()));
}

QTEST_GUILESS_MAIN(TestKeyboardManagement)
#include "tst_keyboard_management.moc"
