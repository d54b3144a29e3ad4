// A station that was not provisioned makes its default administrator's name
// on its first start, keeps it owner-only, and lets that name in with every
// right; a provisioned name or one made earlier is kept.
#include <access_management/access_control_manager.h>
#include <access_management/access_control_settings.h>
#include "access_fixture.h"
#include <access_management/default_admin_provisioning.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

//! The permission bits of \a path, as ls shows them.
int modeOf(const QString &path)
{
    // Masking with 0777 drops the file type bits, so the result compares directly with values such
    // as 0600. A path that cannot be examined gives -1, which equals no mode, so a missing file
    // fails the comparison too.
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

// Reads the name from the file itself, so that a test can hold it against what the station's
// settings say. A missing file or key gives an empty string.
QString storedName(const QString &path)
{
    QSettings file(path, QSettings::IniFormat);
    return file.value(QStringLiteral("accessControl/defaultAdminName")).toString();
}

// Prepares a file as if it had been there before the start. The value reaches the disk when the
// local QSettings goes out of scope, so the file is complete once this returns.
void writeIni(const QString &path, const QString &key, const QString &value)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings file(path, QSettings::IniFormat);
    file.setValue(QStringLiteral("accessControl/") + key, value);
}

} // namespace

// Every test works on two paths below a temporary folder of its own, one for the provisioned
// settings and one for the account's own. Neither file exists until a test or provision() writes
// it.
class TestDefaultAdminProvisioning : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartMakesANameOnlyItsOwnerReads();
    void theMadeNameLogsInWithEveryRight();
    void laterStartsKeepTheName();
    void aProvisionedNameComesFirst();
    void otherSettingsOfTheOwnFileStay();
    void aNameThatCannotBeStoredLeavesNoAdministrator();
    void namesAreRandom();

private:
    // Only the path is built here, no folder is made. Both paths need m_folder, so they are valid
    // from init() on.
    QString systemFile() const { return m_folder->filePath(QStringLiteral("etc/station/access_control.ini")); }
    QString localFile() const { return m_folder->filePath(QStringLiteral("home/.config/station/access_control.ini")); }

    // Replacing the pointer deletes the former folder with its files, so a name stored by one test
    // is not found by the next.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestDefaultAdminProvisioning::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // The station's settings are shared by the whole process and provision() changes them. Without
    // this reset a name set by an earlier test would still be in force.
    AccessControlSettings::overrideStation(AccessControlSettings());
}

// Qt Test calls this after a failed test as well, so the shared settings are put back in either
// case.
void TestDefaultAdminProvisioning::cleanup()
{
    AccessControlSettings::overrideStation(AccessControlSettings());
}

void TestDefaultAdminProvisioning::firstStartMakesANameOnlyItsOwnerReads()
{
    const DefaultAdminProvisioning result = DefaultAdminProvisioning::provision(systemFile(), localFile());
    QCOMPARE(result.outcome(), DefaultAdminProvisioning::Created);
    QCOMPARE(result.filePath(), localFile());
    QVERIFY(result.errorString().isEmpty());

    const QString name = storedName(localFile());
    // The pattern admits 23 letters and 8 digits, 31 characters in all: i, l, o, 0 and 1 are left
    // out. An empty string, as read from a missing file, does not match.
    QVERIFY2(QRegularExpression(QStringLiteral("^[a-hjkmnp-z2-9]{8}$")).match(name).hasMatch(), qPrintable(name));
    QCOMPARE(modeOf(localFile()), 0600);
    // The folder is checked as well as the file. Its owner needs the execute bit to reach what is
    // inside, hence 0700 and not 0600.
    QCOMPARE(modeOf(QFileInfo(localFile()).absolutePath()), 0700);
    // Nothing is written where the provisioned settings live.
    QVERIFY(!QFileInfo::exists(systemFile()));
    // The name is in force at once in the process that made it, without another start.
    QCOMPARE(AccessControlSettings::station().defaultAdminName(), name);
}

void TestDefaultAdminProvisioning::theMadeNameLogsInWithEveryRight()
{
    // Provisioning has to come first: the user list loaded below is empty, so the name can reach
    // the manager only through the station's settings.
    QCOMPARE(DefaultAdminProvisioning::provision(systemFile(), localFile()).outcome(), DefaultAdminProvisioning::Created);
    const QString name = storedName(localFile());

    // The delivered configuration lists nobody: the default administrator appears.
    AccessControlManager access(QStringLiteral("provisioned"));
    access.loadUsers(QJsonObject { { "userGroups", AccessFixture::groups() }, { "users", QJsonArray() } },
        AccessFixture::dateToString(), AccessFixture::stringToDate());
    // A well-known name must not open the station when another one was made. The refused attempt
    // comes first and must not hinder the login after it.
    QVERIFY(!access.setUserFromId(QStringLiteral("admin")));
    QVERIFY(access.setUserFromId(name));
    // The right is asked for the user who logged in on the line above, so these two checks keep
    // their order.
    QVERIFY(access.isLoggedUserAllowed(QStringLiteral("F")));
}

void TestDefaultAdminProvisioning::laterStartsKeepTheName()
{
    QCOMPARE(DefaultAdminProvisioning::provision(systemFile(), localFile()).outcome(), DefaultAdminProvisioning::Created);
    const QString name = storedName(localFile());
    // The lambda closes the file before the second start works on it. Comparing bytes rather than
    // the name alone also catches a rewrite that changes anything else in the file.
    const QByteArray contents = [this] {
        QFile file(localFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // Clearing the settings stands for a new process: the name found afterwards must have been
    // read back from the file, not left over from the first call.
    AccessControlSettings::overrideStation(AccessControlSettings());
    const DefaultAdminProvisioning again = DefaultAdminProvisioning::provision(systemFile(), localFile());
    QCOMPARE(again.outcome(), DefaultAdminProvisioning::LocalFile);
    QCOMPARE(again.filePath(), localFile());
    QCOMPARE(AccessControlSettings::station().defaultAdminName(), name);
    QFile file(localFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), contents);
}

void TestDefaultAdminProvisioning::aProvisionedNameComesFirst()
{
    // Both files hold a name, so the outcome shows which one is preferred. The account's own file
    // must keep its name even though it is not used.
    writeIni(systemFile(), QStringLiteral("defaultAdminName"), AccessFixture::c_reservedName);
    writeIni(localFile(), QStringLiteral("defaultAdminName"), QStringLiteral("olderone"));

    const DefaultAdminProvisioning result = DefaultAdminProvisioning::provision(systemFile(), localFile());
    QCOMPARE(result.outcome(), DefaultAdminProvisioning::Provisioned);
    QCOMPARE(result.filePath(), systemFile());
    QCOMPARE(AccessControlSettings::station().defaultAdminName(), AccessFixture::c_reservedName);
    QCOMPARE(storedName(localFile()), QStringLiteral("olderone"));
}

void TestDefaultAdminProvisioning::otherSettingsOfTheOwnFileStay()
{
    // The file exists but holds no name, so the outcome is Created and not LocalFile. The name has
    // to be added beside the group set, which must still take effect.
    writeIni(localFile(), QStringLiteral("userGroupSet"), QStringLiteral("ravik"));
    // Others may read the file before the start, mode 0604. The 0600 checked at the end therefore
    // shows that an existing file is tightened, not just a new one created with narrow rights.
    QFile::setPermissions(localFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

    QCOMPARE(DefaultAdminProvisioning::provision(systemFile(), localFile()).outcome(), DefaultAdminProvisioning::Created);
    QCOMPARE(AccessControlSettings::station().groupSet(), AccessControlSettings::RavikGroupSet);
    QCOMPARE(AccessControlSettings::station().defaultAdminName(), storedName(localFile()));
    // The file now holds the name: nobody else reads it.
    QCOMPARE(modeOf(localFile()), 0600);
}

// A regular file in place of a folder stops the creation for any account, even for root, whom
// missing write permission would not stop.
void TestDefaultAdminProvisioning::aNameThatCannotBeStoredLeavesNoAdministrator()
{
    // The account's configuration folder is a file: nothing can be made below it.
    const QString blocked = m_folder->filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString local = blocked + QStringLiteral("/station/access_control.ini");

    const DefaultAdminProvisioning result = DefaultAdminProvisioning::provision(systemFile(), local);
    QCOMPARE(result.outcome(), DefaultAdminProvisioning::Failed);
    // The path is reported on failure too, together with an error text, so the caller can say
    // which file could not be written.
    QCOMPARE(result.filePath(), local);
    QVERIFY(!result.errorString().isEmpty());
    // A name that was not stored must not be in force either: it would be gone at the next start.
    QVERIFY(!AccessControlSettings::station().hasDefaultAdminName());
}

void TestDefaultAdminProvisioning::namesAreRandom()
{
    // The set drops duplicates, so a size below 50 means that a name came twice. Fifty draws form
    // 1225 pairs among about 8.5e11 names, a chance of roughly one in 700 million for a false
    // alarm.
    QSet<QString> names;
    for (int i = 0; i < 50; ++i) {
        const QString name = DefaultAdminProvisioning::makeName();
        QCOMPARE(name.size(), DefaultAdminProvisioning::c_nameLength);
        names.insert(name);
    }
    // 31^8 names: fifty draws that meet would be a broken generator.
    QCOMPARE(names.size(), 50);
}

QTEST_GUILESS_MAIN(TestDefaultAdminProvisioning)
#include "tst_default_admin_provisioning.moc"
