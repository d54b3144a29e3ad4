/*
 * Drives the directories page and its folder editor through clicks and key presses, then checks
 * the result in three places: the page's items, the live Directories object and the saved JSON
 * configuration. The station is started once for the whole run with fake share and synchronisation
 * managers, and init() reloads the same two user folders before each test. Helpers open the editor
 * and wait for each step to show, because the page follows the configuration through events.
 * Without a translator, texts appear as their ids, so the expected strings are ids.
 */
#include <station/configuration/tests/configuration_page_fixture.h>

#include <configuration/directories.h>
#include "fake_share_manager.h"
#include "fake_sync_manager.h"
#include <configuration/folder.h>
#include <test_support/held_folder.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonValue>
#include <QSignalSpy>
#include <QTranslator>

#include <memory>

using SysconfigTest::FakeShareManager;
using SysconfigTest::FakeShareManagerFactory;
using SysconfigTest::FakeSyncManagerFactory;

namespace {

// Fixed ids let a test name a folder without looking it up first. They are compared with the
// selected folder's id and serve as the values of "foldersRoles", which maps a role to the id of
// the folder holding it.
const QString c_lineDataId = QStringLiteral("{11111111-1111-4111-8111-111111111111}");
const QString c_nasId = QStringLiteral("{22222222-2222-4222-8222-222222222222}");

// Gives the texts a refusal needs to show its alias; every other id stays as it is.
class RefusalTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    // No catalogue is loaded into this translator, so the base class would report it as empty, and
    // QCoreApplication::installTranslator() returns false for an empty translator.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        // Only the source text decides the answer; the context, the disambiguation and the plural
        // number play no part.
        Q_UNUSED(context)
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(sourceText, "Directories_Duplicate_alias") == 0)
            return QStringLiteral("The alias %1 is already used");
        // A null string tells Qt that this translator has no entry, so the lookup goes on and ends
        // with the source text. That keeps every other label equal to its id, which the
        // comparisons in the tests need.
        return QString();
    }
};

} // namespace

// The directories page and its folder editor as an operator uses them, over
// the real folders of a temporary station. Shares are never mounted: the
// share manager and the synchronisation manager are the library's fakes.
class TestConfigurationDirectories : public ConfigurationPageFixture
{
    Q_OBJECT

private:
    // Fetched from the running station at each call, so it may be used only between startStation()
    // and stopStation().
    Directories *directories() const { return configuration()->directories(); }
    // Popups are no items: the page hands them out.
    QObject *popup() const { return m_page ? m_page->property("folderPopup").value<QObject *>() : nullptr; }
    // Null as long as no page is shown, like popup(). Tests therefore call it only after
    // showPage() has succeeded.
    QObject *resetPopup() const { return m_page ? m_page->property("resetPopup").value<QObject *>() : nullptr; }

    // The path is relative to the root of the removable storage. initTestCase() creates a real
    // "line_data" directory there, so the editor can browse to it when this folder is edited.
    static QJsonObject lineDataFolder()
    {
        // Type "external" is the removable kind, and the folder is enabled, so the list draws its
        // row as valid.
        return QJsonObject { { QStringLiteral("id"), c_lineDataId }, { QStringLiteral("type"), QStringLiteral("external") },
            { QStringLiteral("aliasName"), QStringLiteral("LINE_DATA") }, { QStringLiteral("path"), QStringLiteral("line_data") },
            { QStringLiteral("enabled"), true } };
    }
    // A share that is switched off, so nothing tries to reach it.
    static QJsonObject nasFolder()
    {
        // The domain and the password are left empty. The tests that edit this share rely on the
        // address, the login and the path given here, and on "enabled" being false, which the
        // editor shows as an unchecked box.
        return QJsonObject { { QStringLiteral("id"), c_nasId }, { QStringLiteral("type"), QStringLiteral("samba") },
            { QStringLiteral("aliasName"), QStringLiteral("NAS") }, { QStringLiteral("path"), QStringLiteral("share") },
            { QStringLiteral("address"), QStringLiteral("10.0.0.1") }, { QStringLiteral("identifier"), QStringLiteral("op") },
            { QStringLiteral("domain"), QString() }, { QStringLiteral("password"), QString() },
            { QStringLiteral("enabled"), false } };
    }

    //! Loads the station's folders afresh: the built-in ones, LINE_DATA and NAS, with \a roles.
    void loadFolders(const QJsonObject &roles = QJsonObject())
    {
        // The roles object maps a role to a folder id, for example the media role to c_lineDataId.
        // A role that is not listed stays with the station's own folder: with an empty object,
        // MEDIA holds the media role and LINE_DATA has none.
        QJsonValue settings = QJsonObject { { QStringLiteral("folders"), QJsonArray { lineDataFolder(), nasFolder() } },
            { QStringLiteral("foldersRoles"), roles } };
        directories()->loadSettings(settings);
        // Index -1 means no selection, so a test begins without a row chosen by the one before it.
        directories()->selectFolder(-1);
    }

    // The lookup ignores case: asking for "Line_3" is expected to find a folder whose alias is
    // "LINE_3". A test that cares about the exact spelling has to compare aliasName() as well.
    QSharedPointer<Folder> folderNamed(const QString &aliasName) const
    {
        // getFolderByName() reports success through this flag. Its result is replaced by a null
        // pointer when nothing was found, so callers can test the pointer alone.
        bool found = false;
        const QSharedPointer<Folder> folder = directories()->getFolderByName(aliasName, found);
        return found ? folder : QSharedPointer<Folder>();
    }

    //! The entry of the saved configuration's "folders" named \a aliasName; empty when none.
    QJsonObject savedFolder(const QString &aliasName) const
    {
        // Reads what was last written, not the live folders, so a test calls
        // saveConfigurationToFile() first. Unlike folderNamed(), the comparison below is
        // case-sensitive.
        const QJsonArray folders = configurationFile().value(QStringLiteral("folders")).toArray();
        for (const QJsonValue &folder : folders) {
            if (folder.toObject().value(QStringLiteral("aliasName")).toString() == aliasName)
                return folder.toObject();
        }
        // An empty object serves as "not in the file", which the deletion test checks with
        // isEmpty().
        return QJsonObject();
    }

    // Column 0 is the alias, 1 the role and 2 the path. The search starts at the row and not at
    // the page, because each row has cells with the same names.
    QString cellText(const QString &rowName, int column) const
    {
        // A missing row or cell gives "<no cell>" instead of an empty text. A comparison then
        // fails with a readable reason, and a cell that is really empty stays distinguishable.
        QQuickItem *row = item(rowName);
        QQuickItem *cell = row ? StationTest::findVisualItem(row, QStringLiteral("itemCell%1").arg(column)) : nullptr;
        return cell ? cell->property("text").toString() : QStringLiteral("<no cell>");
    }

    // A missing label, a hidden one and an empty one all give an empty text. Comparing with
    // QString() therefore checks that no message is shown, whichever way the page leaves it out.
    QString labelText(const QString &name) const
    {
        QQuickItem *label = item(name);
        return label && label->isVisible() ? label->property("text").toString() : QString();
    }

    // A missing item counts as disabled, so a negated check also passes when the name is not
    // found. QQuickItem::isEnabled() takes the parents into account: a field inside a disabled
    // group reads as disabled too.
    bool isEnabled(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isEnabled();
    }

    //! Selects all of a text field and types \a text over it.
    void retype(const QString &name, const QString &text)
    {
        // The click comes first because the key events below go to the window, which hands them to
        // the item with the active focus. The function returns void because QVERIFY leaves it with
        // a plain return.
        QVERIFY(click(item(name)));
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        // With an empty text the field simply stays cleared, which is what the "emptied in edit"
        // row of aliasRule() needs.
        QVERIFY(type(item(name), text));
    }

    //! Picks the row \a index of the combo box \a name.
    void choose(const QString &name, int index)
    {
        // The rows can be clicked only once the list has opened, hence the wait between the two
        // clicks. Indexes count from 0: in typeCombo, 0 is the internal type, 1 the removable one
        // and 2 the network share.
        QVERIFY(click(item(name)));
        const QString rowName = QStringLiteral("comboBoxRow_%1").arg(index);
        QTRY_VERIFY(item(rowName) && item(rowName)->isVisible());
        QVERIFY(click(item(rowName)));
    }

    //! Clicks OK once it is enabled and waits for the editor to close.
    void acceptFolder()
    {
        // The button follows the alias and the folder browser, so it may become enabled a little
        // after the last input. Clicking too early would do nothing, and the wait for closing
        // would then run out.
        QTRY_VERIFY(isEnabled(QStringLiteral("okButton")));
        QVERIFY(click(item(QStringLiteral("okButton"))));
        // Closing is the sign that the folder was accepted, since a refusal keeps the editor open.
        // Tests that expect a refusal click okButton themselves instead of calling this helper.
        QTRY_VERIFY(!popup()->property("opened").toBool());
    }

    //! Shows the page and opens the editor on a new folder.
    void openNewFolder()
    {
        // Each call shows the page itself, so a test needs no showPage() before it. The editor is
        // then in its "new" state, with the removable type and no role.
        QVERIFY(showPage(QStringLiteral("ConfigurationDirectories.qml")));
        QVERIFY(click(item(QStringLiteral("addButton"))));
        QTRY_VERIFY(popup() && popup()->property("opened").toBool());
    }

    //! Opens the editor on a new folder named \a aliasName and makes it a network share.
    void openNewShare(const QString &aliasName)
    {
        // The alias is typed while the editor is still on its default type. Only then is the type
        // changed, which replaces the folder browser with the fields of a share.
        openNewFolder();
        QVERIFY(type(item(QStringLiteral("aliasField")), aliasName));
        choose(QStringLiteral("typeCombo"), 2);
        QTRY_COMPARE(popup()->property("folderType").toString(), Folder::C_folderTypeNetwork);
        // The share fields can take clicks and typing only when visible, so callers may fill them
        // in as soon as this helper returns.
        QTRY_VERIFY(item(QStringLiteral("shareParameters"))->isVisible());
    }

    //! Shows the page and opens the editor on the folder \a aliasName, selected with a click.
    void openEditFolder(const QString &aliasName)
    {
        // The row is found by its alias exactly as stored, because the row's name is
        // "locationRow_" followed by the alias.
        QVERIFY(showPage(QStringLiteral("ConfigurationDirectories.qml")));
        QVERIFY(click(item(QStringLiteral("locationRow_") + aliasName)));
        // Edit acts on the chosen folder, so the selection must have reached Directories before
        // the button is clicked. The empty text stands in while nothing is selected yet, so the
        // retries do not dereference a null folder.
        QTRY_COMPARE(directories()->selectedFolder() ? directories()->selectedFolder()->aliasName() : QString(),
            aliasName);
        QVERIFY(click(item(QStringLiteral("editButton"))));
        QTRY_VERIFY(popup() && popup()->property("opened").toBool());
    }

    // The factories live as long as the station uses them: made before startStation() and released
    // after stopStation().
    std::unique_ptr<FakeSyncManagerFactory> m_sync;
    std::unique_ptr<FakeShareManagerFactory> m_shares;
    // Root of the removable storage on disk. Paths of removable folders and of the browser are
    // relative to it.
    QString m_removableRoot;

private slots:
    void initTestCase()
    {
        // Both fakes must be in place before the configuration makes its folders.
        m_sync = std::make_unique<FakeSyncManagerFactory>();
        // Shares made from here on are fakes that the factory keeps track of, so a test can read
        // the settings a share received and decide whether it mounts or fails.
        m_shares = std::make_unique<FakeShareManagerFactory>();
        startStation();
        // init() and the reset tests use this manager without a check, so its absence has to stop
        // the run here.
        QVERIFY(m_sync->manager());
        Directories::Timings timings;
        // With both delays at zero, a connection test and a finished reset report as soon as their
        // outcome is known, and the tests need not sit out waits meant for an operator.
        timings.connectionTestSettleMs = 0;
        timings.resetMinimumDurationMs = 0;
        // The reset waits for the synchronisation to go idle: the test says when.
        timings.resetIdleWaitMs = 600000;
        // 600000 ms is ten minutes, while a QTRY check gives up after five seconds by default. The
        // reset therefore cannot run out of patience by itself while a test holds the
        // synchronisation busy.
        directories()->setTimings(timings);
        m_removableRoot = Directories::getRemovableStorageDirectoryPath();
        // These directories are what the browser lists. "exports/2026" is two levels deep so that
        // a test can go down one level, come back up, and then pick a subdirectory.
        QVERIFY(QDir().mkpath(m_removableRoot + QStringLiteral("/line_data")));
        QVERIFY(QDir().mkpath(m_removableRoot + QStringLiteral("/exports/2026")));
    }

    void cleanupTestCase()
    {
        // The reverse of initTestCase(): the station stops while both fakes still exist, and only
        // then are the factories released.
        stopStation();
        m_shares.reset();
        m_sync.reset();
    }

    // Runs before every test and before every data row, so a behaviour or a wipe result set by one
    // row does not reach the next.
    void init()
    {
        // A silent share neither mounts nor fails by itself. It is set before loadFolders(), so
        // the folders are made under this behaviour.
        m_shares->setBehaviour(FakeShareManager::Behaviour::Silent);
        m_sync->manager()->setIdle(true);
        m_sync->manager()->setWipeResult(true);
        // The call log would otherwise grow over the whole run, and checks such as "pauseAll() was
        // not called" would see the calls of an earlier reset.
        m_sync->manager()->calls.clear();
        loadFolders();
    }

    // Qt Test runs this after a failed test as well, so an editor left open does not stay in front
    // of the next test.
    void cleanup() { closePage(); }

    void listShowsTheFoldersWithTheirRoles()
    {
        QVERIFY(showPage(QStringLiteral("ConfigurationDirectories.qml")));
        QQuickItem *list = item(QStringLiteral("locationsList"));
        QVERIFY(list);
        // The count is taken from the model instead of a fixed number, so the check holds whatever
        // number of built-in folders the station has.
        QTRY_COMPARE(list->property("count").toInt(), directories()->folders()->m_items.size());
        QCOMPARE(labelText(QStringLiteral("directoriesTitle")), QStringLiteral("ConfigurationDirectories_Directory_settings"));

        // Rows are made asynchronously, so the first look at a cell retries. Once this one has its
        // text, the other cells are compared directly.
        QTRY_COMPARE(cellText(QStringLiteral("locationRow_SEQUENCES"), 0), QStringLiteral("SEQUENCES"));
        QCOMPARE(cellText(QStringLiteral("locationRow_SEQUENCES"), 1), Folder::getRoleName(Folder::C_folderRoleSequences));
        QCOMPARE(cellText(QStringLiteral("locationRow_LINE_DATA"), 1), Folder::getRoleName(Folder::C_folderRoleUndefined));
        QCOMPARE(cellText(QStringLiteral("locationRow_LINE_DATA"), 2), folderNamed(QStringLiteral("LINE_DATA"))->displayPath());
        QCOMPARE(cellText(QStringLiteral("locationRow_NAS"), 2), QStringLiteral("ext://10.0.0.1/share"));
        // The share that is switched off is drawn invalid, the others are not.
        QCOMPARE(item(QStringLiteral("locationRow_NAS"))->property("isValidContent").toBool(), false);
        QCOMPARE(item(QStringLiteral("locationRow_LINE_DATA"))->property("isValidContent").toBool(), true);

        // A role given elsewhere shows at once, and the current row follows the selection.
        const QSharedPointer<Folder> lineData = folderNamed(QStringLiteral("LINE_DATA"));
        // Passing the id of an existing folder changes that folder instead of adding one.
        // setFolderAlias() returns the text of a refusal, so the empty string compared here means
        // success.
        QCOMPARE(directories()->setFolderAlias(lineData->id(), Folder::C_folderRoleMedia, lineData->type(),
                     lineData->aliasName(), lineData->path(), QString(), QString(), QString(), QString(), true),
            QString());
        QTRY_COMPARE(cellText(QStringLiteral("locationRow_LINE_DATA"), 1), Folder::getRoleName(Folder::C_folderRoleMedia));
        // The selection is changed through Directories and not by a click, to check that the list
        // follows it. Index 3 is the fourth row.
        directories()->selectFolder(3);
        QTRY_COMPARE(list->property("currentIndex").toInt(), 3);

        // Reloading the folders drops the selection without a word of it but
        // the list's change: the current row goes with it.
        QJsonValue settings = QJsonObject { { QStringLiteral("folders"), QJsonArray { lineDataFolder(), nasFolder() } } };
        // loadFolders() would not do here. It ends with selectFolder(-1), which would clear the
        // selection itself and hide whether the reload alone dropped it.
        directories()->loadSettings(settings);
        QCOMPARE(directories()->selectedFolderIndex(), -1);
        QTRY_COMPARE(list->property("currentIndex").toInt(), -1);
    }

    void aDoubleClickEditsTheRow()
    {
        QVERIFY(showPage(QStringLiteral("ConfigurationDirectories.qml")));
        QTRY_VERIFY(item(QStringLiteral("locationRow_NAS")));
        // One gesture has to do two things: select the row and open the editor on it. The checks
        // below cover both, with isNewFolder telling an edit from an addition.
        QVERIFY(doubleClick(item(QStringLiteral("locationRow_NAS"))));
        QTRY_VERIFY(popup() && popup()->property("opened").toBool());
        QCOMPARE(popup()->property("isNewFolder").toBool(), false);
        QCOMPARE(directories()->selectedFolder() ? directories()->selectedFolder()->id() : QString(), c_nasId);
        QCOMPARE(item(QStringLiteral("aliasField"))->property("text").toString(), QStringLiteral("NAS"));
        QCOMPARE(popup()->property("folderType").toString(), Folder::C_folderTypeNetwork);
    }

    void deletingAUserFolderRemovesItAndMarksTheChange()
    {
        // The folder holds the media role, which goes back to the station's own folder.
        loadFolders(QJsonObject { { Folder::C_folderRoleMedia, c_lineDataId } });
        // The folders were loaded before the page is shown, so the rows already carry the changed
        // role when they are first drawn.
        QVERIFY(showPage(QStringLiteral("ConfigurationDirectories.qml")));
        QTRY_VERIFY(item(QStringLiteral("locationRow_LINE_DATA")));
        QVERIFY(click(item(QStringLiteral("locationRow_LINE_DATA"))));
        QTRY_COMPARE(directories()->selectedFolder() ? directories()->selectedFolder()->id() : QString(), c_lineDataId);
        // The wait is needed because the delete button follows the selection, which has only just
        // changed.
        QTRY_VERIFY(isEnabled(QStringLiteral("deleteButton")));
        QVERIFY(isEnabled(QStringLiteral("editButton")));

        QVERIFY(click(item(QStringLiteral("deleteButton"))));
        QTRY_VERIFY(!folderNamed(QStringLiteral("LINE_DATA")));
        QVERIFY(m_application->configChanged());
        // Checks the call itself as well as the flag, so a flag set in some other way would not be
        // enough.
        QVERIFY(m_application->calls().contains(QStringLiteral("setConfigChanged()")));
        QTRY_VERIFY(!item(QStringLiteral("locationRow_LINE_DATA")));
        // No neighbouring row takes over the selection, so a second click on delete would have no
        // folder to act on.
        QCOMPARE(item(QStringLiteral("locationsList"))->property("currentIndex").toInt(), -1);

        // A role does not vanish with its holder: it falls back to the built-in MEDIA folder, as
        // if it had never been given away.
        QTRY_COMPARE(cellText(QStringLiteral("locationRow_MEDIA"), 1), Folder::getRoleName(Folder::C_folderRoleMedia));

        m_application->saveConfigurationToFile();
        QVERIFY(savedFolder(QStringLiteral("LINE_DATA")).isEmpty());
        QCOMPARE(savedFolder(QStringLiteral("NAS")).value(QStringLiteral("id")).toString(), c_nasId);
        // The file names only holders that differ from the station's own. With MEDIA holding its
        // role again the entry must be gone, since it would point to the id of a deleted folder.
        QVERIFY(!configurationFile().value(QStringLiteral("foldersRoles")).toObject().contains(Folder::C_folderRoleMedia));
    }

    void aBuiltInFolderCannotBeDeleted()
    {
        QVERIFY(showPage(QStringLiteral("ConfigurationDirectories.qml")));
        QTRY_VERIFY(item(QStringLiteral("locationRow_MEDIA")));
        QVERIFY(click(item(QStringLiteral("locationRow_MEDIA"))));
        QTRY_COMPARE(directories()->selectedFolder() ? directories()->selectedFolder()->aliasName() : QString(),
            QStringLiteral("MEDIA"));
        // Waiting for the edit button first shows that the buttons have caught up with the
        // selection. Checked earlier, the delete button could be disabled merely because nothing
        // was selected yet.
        QTRY_VERIFY(isEnabled(QStringLiteral("editButton")));
        QVERIFY(!isEnabled(QStringLiteral("deleteButton")));

        // The result of the click is left unchecked on purpose. What counts is that MEDIA is still
        // there and that no change was marked.
        click(item(QStringLiteral("deleteButton")));
        QVERIFY(folderNamed(QStringLiteral("MEDIA")));
        QVERIFY(!m_application->configChanged());
    }

    void theButtonsActOnTheRowTheKeyboardMovedTo()
    {
        QVERIFY(showPage(QStringLiteral("ConfigurationDirectories.qml")));
        QTRY_VERIFY(item(QStringLiteral("locationRow_LINE_DATA")));
        QVERIFY(click(item(QStringLiteral("locationRow_LINE_DATA"))));
        QTRY_COMPARE(directories()->selectedFolder() ? directories()->selectedFolder()->id() : QString(), c_lineDataId);
        // The rows go by alias name: MEDIA follows LINE_DATA.
        pressKey(Qt::Key_Down);
        // The key moves the list's current row but leaves the selection in Directories on the
        // clicked folder, one index behind. If LINE_DATA is at index 2, the selection stays 2 and
        // the current row becomes 3.
        QTRY_COMPARE(item(QStringLiteral("locationsList"))->property("currentIndex").toInt(),
            directories()->selectedFolderIndex() + 1);
        QVERIFY(click(item(QStringLiteral("editButton"))));
        QTRY_VERIFY(popup()->property("opened").toBool());
        // MEDIA in the alias field proves that edit took the current row and not the folder still
        // selected.
        QCOMPARE(item(QStringLiteral("aliasField"))->property("text").toString(), QStringLiteral("MEDIA"));
        QVERIFY(click(item(QStringLiteral("cancelButton"))));
        QTRY_VERIFY(!popup()->property("opened").toBool());

        // Delete on a built-in row deletes nothing, not the folder clicked before.
        QVERIFY(click(item(QStringLiteral("locationRow_LINE_DATA"))));
        QTRY_COMPARE(directories()->selectedFolder() ? directories()->selectedFolder()->id() : QString(), c_lineDataId);
        // The index is remembered before the key press, so the expected row does not depend on
        // whether the selection moves with it.
        const int lineData = directories()->selectedFolderIndex();
        pressKey(Qt::Key_Down);
        QTRY_COMPARE(item(QStringLiteral("locationsList"))->property("currentIndex").toInt(), lineData + 1);
        // Enabled here, unlike after a click on MEDIA, because the selection is still the user
        // folder LINE_DATA. The click below therefore really reaches the delete action.
        QTRY_VERIFY(isEnabled(QStringLiteral("deleteButton")));
        QVERIFY(click(item(QStringLiteral("deleteButton"))));
        QVERIFY(folderNamed(QStringLiteral("LINE_DATA")));
        QVERIFY(folderNamed(QStringLiteral("MEDIA")));
        QVERIFY(!m_application->configChanged());
    }

    void addingARemovableFolderThroughTheBrowser()
    {
        openNewFolder();
        // A new folder starts as a removable one without a role. This is why the browser is
        // visible at once and no type has to be chosen.
        QCOMPARE(popup()->property("folderType").toString(), Folder::C_folderTypeRemovable);
        QCOMPARE(popup()->property("folderRole").toString(), Folder::C_folderRoleUndefined);
        QVERIFY(type(item(QStringLiteral("aliasField")), QStringLiteral("Line_2")));

        // At the root of the removable storage there is no way back up.
        QTRY_VERIFY(item(QStringLiteral("subDirectoryRow_exports")));
        QVERIFY(!isEnabled(QStringLiteral("previousFolderButton")));
        // A double click enters a directory, while a single click, used further down on "2026",
        // only marks it as the one to take.
        QVERIFY(doubleClick(item(QStringLiteral("subDirectoryRow_exports"))));
        QTRY_VERIFY(item(QStringLiteral("subDirectoryRow_2026")));
        QCOMPARE(labelText(QStringLiteral("contentOfLabel")), QStringLiteral("PopupFolderSelect_Content_of_ exports"));
        QTRY_VERIFY(isEnabled(QStringLiteral("previousFolderButton")));
        // Going back up has to list the root again: "line_data" lies beside "exports", so its row
        // shows that the listing really changed.
        QVERIFY(click(item(QStringLiteral("previousFolderButton"))));
        QTRY_VERIFY(item(QStringLiteral("subDirectoryRow_line_data")));
        // The root itself is written as ".", not as an empty path.
        QCOMPARE(directories()->currentRelativePath(), QStringLiteral("."));
        QVERIFY(doubleClick(item(QStringLiteral("subDirectoryRow_exports"))));
        QTRY_VERIFY(item(QStringLiteral("subDirectoryRow_2026")));
        QVERIFY(click(item(QStringLiteral("subDirectoryRow_2026"))));
        // The chosen path joins the directory entered and the row marked in it: "exports" and
        // "2026" give "exports/2026".
        QTRY_COMPARE(directories()->currentPath(), QStringLiteral("exports/2026"));

        acceptFolder();

        const QSharedPointer<Folder> added = folderNamed(QStringLiteral("Line_2"));
        QVERIFY(added);
        QCOMPARE(added->type(), Folder::C_folderTypeRemovable);
        QCOMPARE(added->path(), QStringLiteral("exports/2026"));
        QVERIFY(m_application->configChanged());
        QTRY_VERIFY(item(QStringLiteral("locationRow_Line_2")));

        m_application->saveConfigurationToFile();
        const QJsonObject saved = savedFolder(QStringLiteral("Line_2"));
        QCOMPARE(saved.value(QStringLiteral("type")).toString(), Folder::C_folderTypeRemovable);
        QCOMPARE(saved.value(QStringLiteral("path")).toString(), QStringLiteral("exports/2026"));
        // The operator never enters an id. The file has to carry the one the folder received when
        // it was added, because roles refer to folders by id.
        QCOMPARE(saved.value(QStringLiteral("id")).toString(), added->id());

        // Closing cleared the editor: a new folder starts empty again.
        QVERIFY(click(item(QStringLiteral("addButton"))));
        QTRY_VERIFY(popup()->property("opened").toBool());
        QCOMPARE(item(QStringLiteral("aliasField"))->property("text").toString(), QString());
    }

    // The removable drive stops answering while the operator browses it:
    // the editor stays usable, says so over the empty list, and takes no
    // folder from it; once it answers again it is browsed as ever.
    void aFolderThatDoesNotAnswerIsToldInTheBrowser()
    {
        // Set up before the browser enters "exports". Only that directory is held: the root still
        // lists normally, so its row can be found and double-clicked.
        StationTest::HeldFolder held(m_removableRoot + QStringLiteral("/exports"));

        openNewFolder();
        QVERIFY(type(item(QStringLiteral("aliasField")), QStringLiteral("Line_3")));
        QTRY_VERIFY(item(QStringLiteral("subDirectoryRow_exports")));
        QVERIFY(!item(QStringLiteral("folderNotAnsweringLabel"))->isVisible());
        // The check after this click does not retry. The label must already be there when the
        // click returns, and by the time a slow check looked, it could have given way to the next
        // message.
        QVERIFY(doubleClick(item(QStringLiteral("subDirectoryRow_exports"))));
        // The editor is not held by the look: it says that it looks, then that the folder does not answer.
        QVERIFY(item(QStringLiteral("folderLookingLabel"))->isVisible());
        QCOMPARE(labelText(QStringLiteral("folderLookingLabel")), QStringLiteral("PopupFolderSelect_Looking"));
        QTRY_VERIFY(item(QStringLiteral("folderNotAnsweringLabel"))->isVisible());
        QVERIFY(!item(QStringLiteral("folderLookingLabel"))->isVisible());
        QVERIFY(!item(QStringLiteral("subDirectoryRow_2026")));
        // The alias is valid here, so only the directory that does not answer keeps OK disabled.
        QVERIFY(!isEnabled(QStringLiteral("okButton")));

        QVERIFY(held.answerAgain());
        // Releasing the directory does not refresh the view. Going up and entering "exports" again
        // is what makes the browser list it anew.
        QVERIFY(click(item(QStringLiteral("previousFolderButton"))));
        QTRY_VERIFY(item(QStringLiteral("subDirectoryRow_exports")));
        QVERIFY(!item(QStringLiteral("folderNotAnsweringLabel"))->isVisible());
        QVERIFY(doubleClick(item(QStringLiteral("subDirectoryRow_exports"))));
        QTRY_VERIFY(item(QStringLiteral("subDirectoryRow_2026")));
        QTRY_VERIFY(isEnabled(QStringLiteral("okButton")));
    }

    void choosingARoleInTheEditor()
    {
        openEditFolder(QStringLiteral("LINE_DATA"));
        // The editor must start from the folder's own role; otherwise accepting it unchanged would
        // alter the role.
        QCOMPARE(popup()->property("folderRole").toString(), Folder::C_folderRoleUndefined);
        // A user folder may take any role.
        QCOMPARE(item(QStringLiteral("roleCombo"))->property("count").toInt(), Folder::c_folderRoles.size());
        const int media = 6;
        // Guards the index above. If the roles are reordered, the test stops here instead of
        // quietly choosing another role in the combo box.
        QCOMPARE(Folder::c_folderRoles.at(media).toMap().value(Folder::C_modelKeyId).toString(), Folder::C_folderRoleMedia);
        choose(QStringLiteral("roleCombo"), media);
        QTRY_COMPARE(popup()->property("folderRole").toString(), Folder::C_folderRoleMedia);
        acceptFolder();

        // A role has one holder at a time. Giving media to LINE_DATA takes it from MEDIA, whose
        // row must then show the undefined role.
        QCOMPARE(directories()->getRoleOfFolder(c_lineDataId), Folder::C_folderRoleMedia);
        QTRY_COMPARE(cellText(QStringLiteral("locationRow_LINE_DATA"), 1), Folder::getRoleName(Folder::C_folderRoleMedia));
        QCOMPARE(cellText(QStringLiteral("locationRow_MEDIA"), 1), Folder::getRoleName(Folder::C_folderRoleUndefined));
        QVERIFY(m_application->configChanged());
        m_application->saveConfigurationToFile();
        // Here the entry is written, because the holder is no longer the station's own folder. The
        // key is the role and the value the folder's id, not its alias.
        QCOMPARE(configurationFile().value(QStringLiteral("foldersRoles")).toObject().value(Folder::C_folderRoleMedia).toString(),
            c_lineDataId);
    }

    void aliasRule_data()
    {
        // An empty editedFolder means a new folder; otherwise it names the folder to open. The
        // error column is empty both for valid aliases and for those refused without a message.
        QTest::addColumn<QString>("editedFolder");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("error");

        QTest::newRow("space") << QString() << "a b" << false << QString();
        // The letters A to Q make 17 characters, one more than allowed, while A to P in the next
        // row make 16 and are accepted. Together the two rows pin the limit.
        QTest::newRow("17 characters") << QString() << "ABCDEFGHIJKLMNOPQ" << false << QString();
        QTest::newRow("16 characters") << QString() << "ABCDEFGHIJKLMNOP" << true << QString();
        QTest::newRow("letters, digits, _ and -") << QString() << "Line_1-A" << true << QString();
        QTest::newRow("empty") << QString() << QString() << false << "PopupFolderSelect_Alias_name_cannot_be_empty";
        // Duplicates are found regardless of case: "line_data" collides with LINE_DATA.
        QTest::newRow("another folder's, other case") << QString() << "line_data" << false
                                                       << "PopupFolderSelect_Duplicate_alias";
        QTest::newRow("the removable storage's") << QString() << "usb" << false << "PopupFolderSelect_Duplicate_alias";
        // The folder being edited is left out of the search for duplicates, otherwise changing the
        // case of its own alias would be refused. The next row shows that other folders still
        // count.
        QTest::newRow("own, other case") << "LINE_DATA" << "Line_Data" << true << QString();
        QTest::newRow("another folder's, in edit") << "LINE_DATA" << "nas" << false << "PopupFolderSelect_Duplicate_alias";
        QTest::newRow("emptied in edit") << "LINE_DATA" << QString() << false << "PopupFolderSelect_Alias_name_cannot_be_empty";
    }

    void aliasRule()
    {
        QFETCH(QString, editedFolder);
        QFETCH(QString, alias);
        QFETCH(bool, valid);
        QFETCH(QString, error);

        if (editedFolder.isEmpty()) {
            openNewFolder();
            // The field of a new folder is empty from the start, so the "empty" row has nothing to
            // type.
            if (!alias.isEmpty())
                QVERIFY(type(item(QStringLiteral("aliasField")), alias));
        } else {
            openEditFolder(editedFolder);
            QCOMPARE(item(QStringLiteral("aliasField"))->property("text").toString(), editedFolder);
            retype(QStringLiteral("aliasField"), alias);
        }
        // The field keeps what was typed, even "a b". Refusing is the job of the check on the
        // alias, not of a filter on the keys.
        QCOMPARE(item(QStringLiteral("aliasField"))->property("text").toString(), alias);
        QTRY_COMPARE(popup()->property("aliasValid").toBool(), valid);
        QCOMPARE(labelText(QStringLiteral("aliasErrorLabel")), error);
        QCOMPARE(item(QStringLiteral("aliasField"))->property("isInvalid").toBool(), !valid);
        // The browser's part is complete: the alias alone decides.
        QCOMPARE(isEnabled(QStringLiteral("okButton")), valid);

        // Counted before the click, so a refused alias can be shown to have added nothing.
        const int folders = directories()->folders()->m_items.size();
        // Clicked in both cases: on a disabled button nothing may happen, and on an enabled one
        // the editor must save and close.
        click(item(QStringLiteral("okButton")));
        if (!valid) {
            // A refused alias never reaches the configuration.
            QVERIFY(popup()->property("opened").toBool());
            QCOMPARE(directories()->folders()->m_items.size(), folders);
            QVERIFY(!m_application->configChanged());
        } else {
            QTRY_VERIFY(!popup()->property("opened").toBool());
            QVERIFY(folderNamed(alias));
        }
    }

    void aNetworkFolderNeedsItsPasswordButNoDomain()
    {
        openNewShare(QStringLiteral("NAS_2"));
        // The browser lists local directories, so it gives way to the share fields. A new share is
        // enabled unless the operator unticks the box.
        QVERIFY(!item(QStringLiteral("folderBrowser"))->isVisible());
        QVERIFY(item(QStringLiteral("enableAliasCheck"))->property("checked").toBool());

        QVERIFY(type(item(QStringLiteral("serverField")), QStringLiteral("10.0.0.7")));
        QVERIFY(type(item(QStringLiteral("loginField")), QStringLiteral("operator")));
        QVERIFY(type(item(QStringLiteral("sharedFolderField")), QStringLiteral("data")));
        // The server, the login and the shared folder are filled in and the domain is left empty
        // on purpose. The password typed next is thus the only thing missing.
        QVERIFY(!isEnabled(QStringLiteral("okButton")));
        QVERIFY(!isEnabled(QStringLiteral("testConnectionButton")));

        // The echo mode 2 compared below is TextInput.Password, which draws a mask in place of
        // each character.
        QVERIFY(type(item(QStringLiteral("passwordField")), QStringLiteral("s3cret")));
        // Typed characters are hidden.
        QCOMPARE(item(QStringLiteral("passwordField"))->property("echoMode").toInt(), 2);
        QTRY_VERIFY(isEnabled(QStringLiteral("okButton")));
        QVERIFY(isEnabled(QStringLiteral("testConnectionButton")));

        acceptFolder();
        const QSharedPointer<Folder> added = folderNamed(QStringLiteral("NAS_2"));
        QVERIFY(added);
        QCOMPARE(added->type(), Folder::C_folderTypeNetwork);
        QCOMPARE(added->address(), QStringLiteral("10.0.0.7"));
        QCOMPARE(added->identifier(), QStringLiteral("operator"));
        QCOMPARE(added->path(), QStringLiteral("data"));
        QCOMPARE(added->domain(), QString());
        QVERIFY(added->isEnabled());
        // The share manager got the password typed; nothing was mounted.
        FakeShareManager *share = m_shares->latestFor(QStringLiteral("NAS_2"));
        // The factory finds the newest manager made for this alias, which shows the settings the
        // folder passed on when it was accepted.
        QVERIFY(share);
        QCOMPARE(share->settings().password, QStringLiteral("s3cret"));

        m_application->saveConfigurationToFile();
        const QJsonObject saved = savedFolder(QStringLiteral("NAS_2"));
        QCOMPARE(saved.value(QStringLiteral("address")).toString(), QStringLiteral("10.0.0.7"));
        // The raw bytes of the file are searched instead of the "password" value alone, so the
        // plain text is noticed under whatever key it might appear.
        QFile file(QDir(configurationDirectory()).filePath(QStringLiteral("config_system.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("s3cret"));
    }

    void anExistingShareKeepsItsStoredPassword()
    {
        openEditFolder(QStringLiteral("NAS"));
        QCOMPARE(item(QStringLiteral("serverField"))->property("text").toString(), QStringLiteral("10.0.0.1"));
        QCOMPARE(item(QStringLiteral("loginField"))->property("text").toString(), QStringLiteral("op"));
        QCOMPARE(item(QStringLiteral("sharedFolderField"))->property("text").toString(), QStringLiteral("share"));
        QCOMPARE(item(QStringLiteral("passwordField"))->property("text").toString(), QString());
        // The box mirrors the "enabled" value of the loaded folder, which is false for NAS.
        QVERIFY(!item(QStringLiteral("enableAliasCheck"))->property("checked").toBool());
        // The stored password is never shown back; an empty field keeps it.
        QTRY_VERIFY(isEnabled(QStringLiteral("okButton")));
        // Only the shared folder is changed. The password field stays empty, which is accepted for
        // a share that already exists but not for a new one.
        retype(QStringLiteral("sharedFolderField"), QStringLiteral("archive"));
        acceptFolder();
        QCOMPARE(folderNamed(QStringLiteral("NAS"))->path(), QStringLiteral("archive"));
    }

    void closingClearsTheEditor()
    {
        // A share switched off, its fields filled in.
        openEditFolder(QStringLiteral("NAS"));
        QVERIFY(!item(QStringLiteral("enableAliasCheck"))->property("checked").toBool());
        QVERIFY(click(item(QStringLiteral("cancelButton"))));
        QTRY_VERIFY(!popup()->property("opened").toBool());

        // The page is not shown again in between: the same editor is reopened, so anything left
        // over from NAS would still be in its fields.
        QVERIFY(click(item(QStringLiteral("addButton"))));
        QTRY_VERIFY(popup()->property("opened").toBool());
        QCOMPARE(popup()->property("isNewFolder").toBool(), true);
        QCOMPARE(popup()->property("folderType").toString(), Folder::C_folderTypeRemovable);
        QCOMPARE(popup()->property("folderRole").toString(), Folder::C_folderRoleUndefined);
        QCOMPARE(item(QStringLiteral("aliasField"))->property("text").toString(), QString());
        // The share fields are hidden for the default type, so the type is changed to bring them
        // into view before they are checked.
        choose(QStringLiteral("typeCombo"), 2);
        QTRY_VERIFY(item(QStringLiteral("shareParameters"))->isVisible());
        QCOMPARE(item(QStringLiteral("serverField"))->property("text").toString(), QString());
        QCOMPARE(item(QStringLiteral("loginField"))->property("text").toString(), QString());
        QCOMPARE(item(QStringLiteral("sharedFolderField"))->property("text").toString(), QString());
        // NAS had left this box unticked. Ticked again, it shows that closing resets the box along
        // with the text fields.
        QVERIFY(item(QStringLiteral("enableAliasCheck"))->property("checked").toBool());
    }

    void testingAShareConnection_data()
    {
        QTest::addColumn<bool>("mounts");
        QTest::addColumn<QString>("message");
        QTest::newRow("reached") << true << "Directories_Connection_successful";
        QTest::newRow("refused") << false << "Directories_Connection_failed";
    }

    void testingAShareConnection()
    {
        QFETCH(bool, mounts);
        QFETCH(QString, message);
        // Chosen before the button is clicked, because the test makes a share of its own and that
        // share must already know whether to mount or to fail.
        m_shares->setBehaviour(mounts ? FakeShareManager::Behaviour::MountOnStart : FakeShareManager::Behaviour::FailOnStart);

        openNewShare(QStringLiteral("NAS_3"));
        QVERIFY(type(item(QStringLiteral("serverField")), QStringLiteral("10.0.0.8")));
        QVERIFY(type(item(QStringLiteral("domainField")), QStringLiteral("plant")));
        QVERIFY(type(item(QStringLiteral("loginField")), QStringLiteral("operator")));
        QVERIFY(type(item(QStringLiteral("passwordField")), QStringLiteral("pw")));
        QVERIFY(type(item(QStringLiteral("sharedFolderField")), QStringLiteral("data")));
        QTRY_VERIFY(isEnabled(QStringLiteral("testConnectionButton")));

        // Doubles as the index of the next manager: with five made so far, the one made for this
        // test is at index 5.
        const int made = m_shares->createdCount();
        // The spy exists before the click, so the result cannot slip past it with the settling
        // time at zero.
        QSignalSpy results(directories(), &Directories::testConnectionResult);
        QVERIFY(click(item(QStringLiteral("testConnectionButton"))));
        // The button says it is testing and waits; the result arrives later.
        QCOMPARE(item(QStringLiteral("testConnectionButton"))->property("title").toString(),
            QStringLiteral("PopupFolderSelect_Testing_connection"));
        QVERIFY(!isEnabled(QStringLiteral("testConnectionButton")));
        QVERIFY(item(QStringLiteral("testBusyIndicator"))->property("running").toBool());
        // The test's share has the values typed.
        QCOMPARE(m_shares->createdCount(), made + 1);
        FakeShareManager *share = m_shares->managers().at(made);
        QVERIFY(share);
        QCOMPARE(share->settings().address, QStringLiteral("10.0.0.8"));
        QCOMPARE(share->settings().domain, QStringLiteral("plant"));
        QCOMPARE(share->settings().identifier, QStringLiteral("operator"));
        QCOMPARE(share->settings().password, QStringLiteral("pw"));
        QCOMPARE(share->settings().sharePath, QStringLiteral("data"));

        // Exactly one result belongs to one click; a second one would fail the comparison.
        QTRY_COMPARE(results.count(), 1);
        // Only the beginning is compared, which leaves room for details after the message.
        QTRY_COMPARE(labelText(QStringLiteral("testResultLabel")).startsWith(message), true);
        QCOMPARE(item(QStringLiteral("testResultLabel"))->property("isSuccess").toBool(), mounts);
        QCOMPARE(item(QStringLiteral("testResultLabel"))->property("isError").toBool(), !mounts);
        QVERIFY(!item(QStringLiteral("testBusyIndicator"))->property("running").toBool());
        QTRY_VERIFY(isEnabled(QStringLiteral("testConnectionButton")));
        QCOMPARE(item(QStringLiteral("testConnectionButton"))->property("title").toString(),
            QStringLiteral("PopupFolderSelect_Test_connection"));

        // Testing saves nothing.
        QVERIFY(!folderNamed(QStringLiteral("NAS_3")));
    }

    void theShareFieldsWaitForARunningTest()
    {
        openNewShare(QStringLiteral("NAS_4"));
        // Establishes that the field is usable before the test starts, so the disabled state
        // further down can come only from the running test.
        QVERIFY(item(QStringLiteral("serverField"))->isEnabled());
        // A test started elsewhere: the share never answers.
        directories()->testFolderConnection(QStringLiteral("10.0.0.9"), QString(), QStringLiteral("op"),
            QStringLiteral("pw"), QStringLiteral("data"));
        // The page goes by the state of Directories and not by its own button, so a test started
        // elsewhere locks the fields as well.
        QTRY_VERIFY(!item(QStringLiteral("serverField"))->isEnabled());
        QVERIFY(!item(QStringLiteral("passwordField"))->isEnabled());
        // Made while the test still runs: the share is silent, so no result can come before
        // failPermanently() below.
        QSignalSpy results(directories(), &Directories::testConnectionResult);
        // The share made last is the one of the running test; the address confirms it before it is
        // told to fail.
        FakeShareManager *share = m_shares->last();
        QVERIFY(share);
        QCOMPARE(share->settings().address, QStringLiteral("10.0.0.9"));
        share->failPermanently(QStringLiteral("access denied"));
        QTRY_COMPARE(results.count(), 1);
        QTRY_VERIFY(item(QStringLiteral("serverField"))->isEnabled());
        // The page did not start that test: it shows no result of it.
        QVERIFY(!item(QStringLiteral("testResultLabel"))->isVisible());
    }

    void aRefusalIsShownWithTheAliasAndKeepsThePopupOpen()
    {
        RefusalTexts texts;
        // Without this text the refusal would be the bare id, which has no %1 to take the alias,
        // and the label could not show which alias was refused.
        QCoreApplication::installTranslator(&texts);
        openNewFolder();
        QVERIFY(type(item(QStringLiteral("aliasField")), QStringLiteral("Line_3")));
        // OK must be enabled before the name is taken, so that the editor has already accepted the
        // alias. The refusal then comes from the configuration when saving, not from the editor's
        // own check.
        QTRY_VERIFY(isEnabled(QStringLiteral("okButton")));
        // Meanwhile another folder takes the name.
        QCOMPARE(directories()->setFolderAlias(QString(), Folder::C_folderRoleUndefined, Folder::C_folderTypeRemovable,
                     QStringLiteral("LINE_3"), QStringLiteral("line_data"), QString(), QString(), QString(), QString(), true),
            QString());

        // acceptFolder() is not used because it waits for the editor to close, which must not
        // happen here.
        QVERIFY(click(item(QStringLiteral("okButton"))));
        // The message quotes the alias as the operator typed it, "Line_3", and not the spelling
        // "LINE_3" of the folder that holds the name.
        QTRY_COMPARE(labelText(QStringLiteral("saveErrorLabel")), QStringLiteral("The alias Line_3 is already used"));
        QVERIFY(item(QStringLiteral("saveErrorLabel"))->property("isError").toBool());
        QVERIFY(popup()->property("opened").toBool());
        // Still false although a folder was added above: a direct call to setFolderAlias() does
        // not mark the change, and the refused save must not mark it either.
        QVERIFY(!m_application->configChanged());
        QCOMPARE(folderNamed(QStringLiteral("Line_3"))->aliasName(), QStringLiteral("LINE_3"));

        QVERIFY(click(item(QStringLiteral("cancelButton"))));
        QTRY_VERIFY(!popup()->property("opened").toBool());
        // The translator is a local object and has to be out of the application before it goes out
        // of scope. Later tests again expect plain ids.
        QCoreApplication::removeTranslator(&texts);
    }

    void theInternalTypeIsRefusedForAUserFolder()
    {
        openNewFolder();
        QVERIFY(isEnabled(QStringLiteral("typeCombo")));
        choose(QStringLiteral("typeCombo"), 0);
        // The internal type can be picked in the list but is turned down at once. The message
        // appears, and both the type and the combo box go back to removable, which is index 1.
        QTRY_COMPARE(labelText(QStringLiteral("typeErrorLabel")),
            QStringLiteral("PopupFolderSelect_User_alias_can_t_have_this_type"));
        QCOMPARE(popup()->property("folderType").toString(), Folder::C_folderTypeRemovable);
        QCOMPARE(item(QStringLiteral("typeCombo"))->property("currentIndex").toInt(), 1);
        QVERIFY(item(QStringLiteral("folderBrowser"))->isVisible());
    }

    void anotherTypeStartsTheBrowserAtItsRoot()
    {
        openEditFolder(QStringLiteral("LINE_DATA"));
        // Editing opens the browser at the folder's own path. This gives the test a place other
        // than the root to start from.
        QTRY_COMPARE(directories()->currentRelativePath(), QStringLiteral("line_data"));
        QVERIFY(isEnabled(QStringLiteral("previousFolderButton")));

        choose(QStringLiteral("typeCombo"), 2);
        QTRY_VERIFY(item(QStringLiteral("shareParameters"))->isVisible());
        QVERIFY(!item(QStringLiteral("folderBrowser"))->isVisible());
        // Coming back to the removable type does not restore "line_data". The browser starts over
        // at ".", where there is no way further up.
        choose(QStringLiteral("typeCombo"), 1);
        QTRY_COMPARE(popup()->property("folderType").toString(), Folder::C_folderTypeRemovable);
        QTRY_COMPARE(directories()->currentRelativePath(), QStringLiteral("."));
        QTRY_VERIFY(item(QStringLiteral("subDirectoryRow_exports")));
        QVERIFY(!isEnabled(QStringLiteral("previousFolderButton")));
    }

    void aBuiltInFolderKeepsItsAliasTypeAndPath()
    {
        openEditFolder(QStringLiteral("MEDIA"));
        // One flag stands for the whole rule: the alias, the type and the path of a built-in
        // folder are fixed, and the checks below look at each control in turn.
        QCOMPARE(popup()->property("isUpdatable").toBool(), false);
        QCOMPARE(popup()->property("folderType").toString(), Folder::C_folderTypeInternal);
        QCOMPARE(popup()->property("folderRole").toString(), Folder::C_folderRoleMedia);
        QVERIFY(item(QStringLiteral("aliasField"))->property("readOnly").toBool());
        QVERIFY(!isEnabled(QStringLiteral("typeCombo")));
        QVERIFY(!isEnabled(QStringLiteral("subDirectoriesList")));
        QVERIFY(!isEnabled(QStringLiteral("previousFolderButton")));
        // Its role may only be its own.
        QCOMPARE(item(QStringLiteral("roleCombo"))->property("count").toInt(), 1);
        QCOMPARE(item(QStringLiteral("roleCombo"))->property("contentText").toString(),
            Folder::getRoleName(Folder::C_folderRoleMedia));

        // The typing itself succeeds, but a read-only field ignores it, so the alias stays as it
        // was.
        QVERIFY(type(item(QStringLiteral("aliasField")), QStringLiteral("X")));
        QCOMPARE(item(QStringLiteral("aliasField"))->property("text").toString(), QStringLiteral("MEDIA"));
        // Remembered before accepting, to show that saving an unchanged built-in folder does not
        // rewrite its path.
        const QString path = folderNamed(QStringLiteral("MEDIA"))->path();
        acceptFolder();
        QCOMPARE(folderNamed(QStringLiteral("MEDIA"))->path(), path);
        QCOMPARE(folderNamed(QStringLiteral("MEDIA"))->type(), Folder::C_folderTypeInternal);
    }

    void theResetButtonNeedsASynchronisedShare()
    {
        QVERIFY(showPage(QStringLiteral("ConfigurationDirectories.qml")));
        // The item has to exist before its visibility is asked for, which also tells "hidden" from
        // "not there".
        QVERIFY(item(QStringLiteral("resetSyncDatabaseButton")));
        QVERIFY(!item(QStringLiteral("resetSyncDatabaseButton"))->isVisible());

        // The results are now held by the share: the button shows.
        QCOMPARE(directories()->setFolderAlias(c_nasId, Folder::C_folderRoleRawResults, Folder::C_folderTypeNetwork,
                     QStringLiteral("NAS"), QStringLiteral("share"), QString(), QStringLiteral("10.0.0.1"),
                     QStringLiteral("op"), QString(), false),
            QString());
        // The share is still switched off, as the last argument above says. A results role held by
        // a network folder is enough to show the button.
        QTRY_VERIFY(item(QStringLiteral("resetSyncDatabaseButton"))->isVisible());
        QVERIFY(isEnabled(QStringLiteral("resetSyncDatabaseButton")));
        // While the station is busy the button stays visible but cannot be used; it comes back by
        // itself once the work is over.
        m_application->setBusyBeforeShutdown(true);
        QTRY_VERIFY(!isEnabled(QStringLiteral("resetSyncDatabaseButton")));
        m_application->setBusyBeforeShutdown(false);
        QTRY_VERIFY(isEnabled(QStringLiteral("resetSyncDatabaseButton")));
    }

    void resettingTheSynchronisationDatabase_data()
    {
        QTest::addColumn<bool>("wipes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("icon");
        QTest::newRow("done") << true << "ConfigurationDirectories_Synchronization_database_reset_done" << "icon-ok";
        QTest::newRow("failed") << false << "ConfigurationDirectories_Synchronization_database_reset_failed"
                                << "icon-warning";
    }

    void resettingTheSynchronisationDatabase()
    {
        QFETCH(bool, wipes);
        QFETCH(QString, message);
        QFETCH(QString, icon);
        // The PDF results role serves here and the raw results role in the cancelling test, so
        // both are shown to bring up the button.
        loadFolders(QJsonObject { { Folder::C_folderRolePdfResults, c_nasId } });
        // Decides the outcome before anything starts: the fake reports this value when it is asked
        // to wipe.
        m_sync->manager()->setWipeResult(wipes);
        // A pass is running: the reset waits for it.
        m_sync->manager()->setIdle(false);

        QVERIFY(showPage(QStringLiteral("ConfigurationDirectories.qml")));
        QTRY_VERIFY(item(QStringLiteral("resetSyncDatabaseButton"))->isVisible());
        QVERIFY(click(item(QStringLiteral("resetSyncDatabaseButton"))));
        QTRY_VERIFY(resetPopup()->property("opened").toBool());
        QCOMPARE(resetPopup()->property("messageText").toString(),
            QStringLiteral("ConfigurationDirectories_Reset_sync_database_confirmation_message"));
        QCOMPARE(resetPopup()->property("autoValidationTimeout").toInt(), 0);
        QCOMPARE(resetPopup()->property("buttonsCount").toInt(), 2);
        QCOMPARE(item(QStringLiteral("choiceButton0"))->property("title").toString(),
            QStringLiteral("ConfigurationDirectories_Reset"));
        QCOMPARE(item(QStringLiteral("choiceButton1"))->property("title").toString(),
            QStringLiteral("FileBrowserPanel_Cancel"));

        // The spy is in place before the confirmation, since the reset may end as soon as the
        // synchronisation is idle.
        QSignalSpy done(directories(), &Directories::syncDatabaseResetDone);
        QVERIFY(click(item(QStringLiteral("choiceButton0"))));
        // Busy while the pass drains.
        QTRY_VERIFY(m_sync->manager()->calls.contains(QStringLiteral("pauseAll()")));
        QVERIFY(resetPopup()->property("waiting").toBool());
        QVERIFY(item(QStringLiteral("waitingIndicator"))->property("running").toBool());
        QVERIFY(resetPopup()->property("opened").toBool());
        // Wiping has to come after the running pass has ended. At this point the synchronisation
        // has been asked to pause but is not idle yet, so the file must be untouched.
        QVERIFY(!m_sync->manager()->calls.contains(QStringLiteral("wipeSyncDatabaseFile()")));

        // Going idle is the only thing the reset is waiting for, so this line lets it carry on to
        // the wipe.
        m_sync->manager()->setIdle(true);
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(m_sync->manager()->calls.contains(QStringLiteral("wipeSyncDatabaseFile()")));
        // The same popup now shows the outcome. Its two buttons have become one, and
        // choiceButton0, which confirmed the reset before, now closes the popup.
        QTRY_COMPARE(resetPopup()->property("messageText").toString(), message);
        QCOMPARE(resetPopup()->property("waiting").toBool(), false);
        QCOMPARE(resetPopup()->property("isErrorMessage").toBool(), !wipes);
        QCOMPARE(resetPopup()->property("buttonsCount").toInt(), 1);
        QCOMPARE(item(QStringLiteral("choiceButton0"))->property("title").toString(),
            QStringLiteral("ConfigurationDirectories_Close"));
        QCOMPARE(item(QStringLiteral("choiceButton0"))->property("iconName").toString(), icon);

        QVERIFY(click(item(QStringLiteral("choiceButton0"))));
        QTRY_VERIFY(!resetPopup()->property("opened").toBool());
        // An empty phase means the page is back at rest and can ask the question again.
        QCOMPARE(m_page->property("resetPhase").toString(), QString());
    }

    void cancellingTheResetQuestionResetsNothing()
    {
        loadFolders(QJsonObject { { Folder::C_folderRoleRawResults, c_nasId } });
        QVERIFY(showPage(QStringLiteral("ConfigurationDirectories.qml")));
        QTRY_VERIFY(item(QStringLiteral("resetSyncDatabaseButton"))->isVisible());
        QVERIFY(click(item(QStringLiteral("resetSyncDatabaseButton"))));
        QTRY_VERIFY(resetPopup()->property("opened").toBool());
        QVERIFY(click(item(QStringLiteral("choiceButton1"))));
        QTRY_VERIFY(!resetPopup()->property("opened").toBool());
        // Pausing is the first step of a reset, so its absence shows that nothing was begun. This
        // relies on init() having emptied the call log.
        QVERIFY(!m_sync->manager()->calls.contains(QStringLiteral("pauseAll()")));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it;
// otherwise the meta-object through which Qt Test finds the slots would be missing at link time.
QTEST_MAIN(TestConfigurationDirectories)
#include "tst_configuration_directories.moc"
