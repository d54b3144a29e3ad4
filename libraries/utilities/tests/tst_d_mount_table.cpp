/*
 * Tests the reading of a mount table in the /proc/mounts format and the questions asked of it:
 * which mount holds a path, and where a given SMB share is mounted. Most tests hand text straight
 * to DMountTable::parse, so they do not depend on the machine. The rest go through
 * DMountTable::read, which uses a path set for the whole process, and the last one reads the real
 * table of the system.
 */
#include <utilities/storage/d_mount_table.h>
#include <test_support/temporary_station.h>

#include <QtTest>

using StationTest::TemporaryStation;

namespace {

// Two shares of one server, the longer name first, and a share mounted
// over a folder of another mount.
const QByteArray c_table = "/dev/sda1 / ext4 rw,relatime 0 0\n"
                           "//nas/share2 /mnt/other cifs rw 0 0\n"
                           "//NAS/Share /mnt/my\\040share cifs rw 0 0\n"
                           "server:/export /mnt/my\\040share/nfs nfs4 rw 0 0\n"
                           "tmpfs /mnt/back\\134slash tmpfs rw 0 0\n"
                           "tmpfs /mnt/over tmpfs rw 0 0\n"
                           "//nas/over /mnt/over smb3 rw 0 0\n"
                           "\n"
                           "two fields\n";

} // namespace

class TestDMountTable : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void fieldsAreDecoded();
    void networkTypes_data();
    void networkTypes();
    void mountHoldingAPath_data();
    void mountHoldingAPath();
    void shareIsFoundByItsWholeSourceIgnoringCase_data();
    void shareIsFoundByItsWholeSourceIgnoringCase();
    void unreadableTableGivesNoTable();
    void tableIsReadFromItsPath();
    void realMountTable();
};

// Qt Test runs this after each test function and each data row. An empty path brings back the
// default, /proc/mounts; without this step the path set by one test would stay in force for the
// next, and realMountTable would fail.
void TestDMountTable::cleanup()
{
    setMountTablePath(QString());
}

void TestDMountTable::fieldsAreDecoded()
{
    // Of the six lines, those with one and two fields are skipped, which leaves four entries. The
    // escapes are octal: \040 is a space, \011 a tab and \134 a back-slash. In the last line \04
    // is cut short by the next back-slash and stays, \040 becomes a space followed by the plain 0,
    // and the final back-slash stays too.
    const DMountTable table = DMountTable::parse("//srv/my\\040docs /mnt/a\\011b/ cifs rw 0 0\n"
                                                 "tmpfs /mnt/back\\134slash//x tmpfs rw 0 0\n"
                                                 "one\n"
                                                 "two fields\n"
                                                 "tmpfs /mnt/a\\134040b\\040 tmpfs rw 0 0\n"
                                                 "tmpfs /mnt/a\\04\\0400\\ tmpfs rw 0 0\n");
    QCOMPARE(table.entries().size(), 4);
    QCOMPARE(table.entries().at(0).source, QStringLiteral("//srv/my docs"));
    QCOMPARE(table.entries().at(0).mountPoint, QStringLiteral("/mnt/a\tb"));
    QCOMPARE(table.entries().at(0).type, QStringLiteral("cifs"));
    // Mount points are also tidied: the double slash becomes one here, and the slash at the end of
    // the first entry is dropped.
    QCOMPARE(table.entries().at(1).mountPoint, QStringLiteral("/mnt/back\\slash/x"));
    // Decoded in one pass: an escaped back-slash does not start another escape.
    QCOMPARE(table.entries().at(2).mountPoint, QStringLiteral("/mnt/a\\040b "));
    // A back-slash without three octal digits stays as written.
    QCOMPARE(table.entries().at(3).mountPoint, QStringLiteral("/mnt/a\\04 0\\"));
}

void TestDMountTable::networkTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("smb");
    QTest::addColumn<bool>("network");

    // Each SMB type also counts as a network mount, but NFS and sshfs are network mounts without
    // being SMB shares. The type is compared by case, so "CIFS" is neither, and a "fuse." prefix
    // alone is not enough.
    QTest::newRow("cifs") << QStringLiteral("cifs") << true << true;
    QTest::newRow("smb3") << QStringLiteral("smb3") << true << true;
    QTest::newRow("smbfs") << QStringLiteral("smbfs") << true << true;
    QTest::newRow("nfs") << QStringLiteral("nfs") << false << true;
    QTest::newRow("nfs4") << QStringLiteral("nfs4") << false << true;
    QTest::newRow("sshfs") << QStringLiteral("fuse.sshfs") << false << true;
    QTest::newRow("ext4") << QStringLiteral("ext4") << false << false;
    QTest::newRow("other fuse") << QStringLiteral("fuse.gvfsd-fuse") << false << false;
    QTest::newRow("upper case") << QStringLiteral("CIFS") << false << false;
}

void TestDMountTable::networkTypes()
{
    QFETCH(QString, type);
    QFETCH(bool, smb);
    QFETCH(bool, network);
    const DMountEntry entry{QStringLiteral("x"), QStringLiteral("/x"), type};
    QCOMPARE(entry.isSmbShare(), smb);
    QCOMPARE(entry.isNetworkMount(), network);
}

void TestDMountTable::mountHoldingAPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mountPoint");
    QTest::addColumn<QString>("type");

    QTest::newRow("mount point itself") << QStringLiteral("/mnt/my share") << QStringLiteral("/mnt/my share")
                                        << QStringLiteral("cifs");
    QTest::newRow("below") << QStringLiteral("/mnt/my share/docs/a.pdf") << QStringLiteral("/mnt/my share")
                           << QStringLiteral("cifs");
    // Three mounts hold this path: "/", "/mnt/my share" and "/mnt/my share/nfs". The longest wins,
    // whatever its place in the table.
    QTest::newRow("longest mount point") << QStringLiteral("/mnt/my share/nfs/a") << QStringLiteral("/mnt/my share/nfs")
                                         << QStringLiteral("nfs4");
    // The path starts with the text "/mnt/my share", but the next character is "2" and not a
    // slash, so it lies outside that mount and falls to the root.
    QTest::newRow("name continuing the mount point")
        << QStringLiteral("/mnt/my share2/a") << QStringLiteral("/") << QStringLiteral("ext4");
    // The table has tmpfs and then smb3 on /mnt/over; the later mount covers the earlier one.
    QTest::newRow("later of one point") << QStringLiteral("/mnt/over/a") << QStringLiteral("/mnt/over")
                                        << QStringLiteral("smb3");
    QTest::newRow("decoded back-slash") << QStringLiteral("/mnt/back\\slash") << QStringLiteral("/mnt/back\\slash")
                                        << QStringLiteral("tmpfs");
    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/") << QStringLiteral("ext4");
    // Even the root mount does not hold a relative or an empty path, so the answer is no mount at
    // all.
    QTest::newRow("relative") << QStringLiteral("mnt/my share") << QString() << QString();
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestDMountTable::mountHoldingAPath()
{
    QFETCH(QString, path);
    QFETCH(QString, mountPoint);
    QFETCH(QString, type);
    const std::optional<DMountEntry> holder = DMountTable::parse(c_table).mountHolding(path);
    // An empty expected mount point stands for "no mount found" in the data rows.
    QCOMPARE(holder.has_value(), !mountPoint.isEmpty());
    if (holder) {
        QCOMPARE(holder->mountPoint, mountPoint);
        QCOMPARE(holder->type, type);
    }
}

void TestDMountTable::shareIsFoundByItsWholeSourceIgnoringCase_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("mountPoint");

    QTest::newRow("other case") << QStringLiteral("//nas/share") << QStringLiteral("/mnt/my share");
    // The table lists //nas/share2 before //NAS/Share, so a search by prefix would give the wrong
    // mount for "//nas/share" in the row above. Whole names have to be compared, with case
    // ignored.
    QTest::newRow("longer name") << QStringLiteral("//nas/share2") << QStringLiteral("/mnt/other");
    QTest::newRow("prefix of a name") << QStringLiteral("//nas/sha") << QString();
    // This source is in the table, but as nfs4, and the search covers SMB types alone.
    QTest::newRow("not a share type") << QStringLiteral("server:/export") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestDMountTable::shareIsFoundByItsWholeSourceIgnoringCase()
{
    QFETCH(QString, source);
    QFETCH(QString, mountPoint);
    const std::optional<DMountEntry> share = DMountTable::parse(c_table).smbShareWithSource(source);
    QCOMPARE(share ? share->mountPoint : QString(), mountPoint);
}

void TestDMountTable::unreadableTableGivesNoTable()
{
    TemporaryStation station;
    setMountTablePath(station.filePath(QStringLiteral("missing")));
    // A table that cannot be read gives no value, which callers can tell apart from a table
    // without entries.
    QVERIFY(!DMountTable::read());
    setMountTablePath(station.path()); // a folder
    QVERIFY(!DMountTable::read());
}

void TestDMountTable::tableIsReadFromItsPath()
{
    TemporaryStation station;
    setMountTablePath(station.writeFile(QStringLiteral("mounts"), c_table));
    const std::optional<DMountTable> table = DMountTable::read();
    QVERIFY(table);
    // The nine lines of c_table give seven entries: the blank line and the one with two fields are
    // skipped.
    QCOMPARE(table->entries().size(), 7);
    // This function takes no table and goes by the path set above. It asks for the mount point
    // itself, so a folder below it does not count.
    QVERIFY(isActiveMountPoint(QStringLiteral("/mnt/my share")));
    QVERIFY(!isActiveMountPoint(QStringLiteral("/mnt/my share/docs")));
}

void TestDMountTable::realMountTable()
{
    // Holds because cleanup has reset the path after the test before. From here on the result
    // depends on the machine, which must offer /proc/mounts and have its root on a type that is
    // not a network mount.
    QCOMPARE(mountTablePath(), QStringLiteral("/proc/mounts"));
    const std::optional<DMountTable> table = DMountTable::read();
    QVERIFY(table);
    const std::optional<DMountEntry> root = table->mountHolding(QStringLiteral("/"));
    QVERIFY(root);
    QCOMPARE(root->mountPoint, QStringLiteral("/"));
    QVERIFY2(!root->isNetworkMount(), qPrintable(root->type));
}

QTEST_GUILESS_MAIN(TestDMountTable)
#include "tst_d_mount_table.moc"
