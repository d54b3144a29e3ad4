/*
 * Opens the profile and transfer pages in one shared window and checks what clicks and keys change
 * in the page, in the Profiles manager and on disk. The pages reach the C++ side through the
 * context properties "application", "profiles" and "glyphFont", which must be set before open()
 * loads a page. A test usually saves profiles, opens a page, finds items by object name, watches
 * sigSendHalvoCommand for the commands sent, and replies through answer(). Replies arrive from the
 * event loop, so their effects are awaited and not checked at once. init() and cleanup() give each
 * test its own manager and an empty profiles folder.
 */
#include <station/shell/tests/application/application_station.h>
#include <configuration/d_be_configuration.h>
#include <station/shell/glyph.h>
#include <station/profiles/profiles.h>
#include <station/profiles/tests/profiles_test_files.h>
#include <station/shell/station_qml_types.h>

#include <utilities/configuration/pre_configuration_management.h>
#include <manager_bench.h>

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <test_support/station_configuration.h>

namespace {

/*!
 * The application object as the profile pages see it in the editor: it
 * records the calls they make of it.
 */
class EditorApplication : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEditorOnly READ isEditorOnly CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    bool isEditorOnly() const { return true; }
    QString version() const { return QStringLiteral("1.3.0"); }

    Q_INVOKABLE void notifyResult(bool success, const QString &message) { results << qMakePair(success, message); }
    Q_INVOKABLE void notifyError(const QString &message) { errors << message; }
    // Sends the page's log lines to the test output, where they help to explain a failed run.
    Q_INVOKABLE void log(const QString &line) { qInfo("%s", qPrintable(line)); }

    // Counts the changes announced by the pages. init() sets it back to 0, so a test can compare
    // it with the number of its own clicks.
    int configChanges = 0;
    QList<QPair<bool, QString>> results;
    QStringList errors;

public slots:
    void setConfigChanged() { ++configChanges; }
};

//! A profiles manager that only counts the apply requests of the Communication tab.
class ApplyCounter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *apiClient READ none CONSTANT)
    Q_PROPERTY(QObject *currentProfile READ none CONSTANT)

public:
    // Serves both properties: the page finds the names it binds to, but with no client and no
    // profile behind them.
    QObject *none() const { return nullptr; }
    Q_INVOKABLE void applyCommunicationConfiguration() { ++applied; }
    int applied = 0;
};

// Searches below a root item, depth first, and gives the first match or null. The root's own name
// is not tested. A null root is allowed, so calls can be nested, as in findItem(findItem(row,
// ...), ...), and still end in null.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (auto *found = root->findChild<QQuickItem *>(name))
        return found;
    // Items made by views and repeaters hang in the visual tree without necessarily being QObject
    // children of the item that shows them. findChild() follows the QObject tree and can miss
    // them, so the visual children are walked as well.
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

using namespace ProfilesTest;

/*
 * The editor's profile and transfer pages as the operator uses them: the
 * program's QML from the resources, offscreen, over the real profiles
 * manager on a temporary station (its bus endpoint from the real plug-in
 * manager), driven by mouse clicks and keys. The information server is
 * played by the test, which answers the manager's commands as the server's
 * worker does.
 */
class TestProfilePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addressesThatAreNotIpv4KeepConnectAndTestDisabled_data();
    void addressesThatAreNotIpv4KeepConnectAndTestDisabled();
    void createNewReachesTheNewProfileState();
    void editionOpensInTheKindOfTheProfile();
    void selectAndDeleteFromTheList();
    void cancellingTheCommunicationPopupRemovesTheOverrideItMade();
    void communicationFormFollowsTheOverride();
    void leavingTheCommunicationTabAppliesOnce();
    void communicationModeReadsOverItsBackground();
    void importTileOfAStationNotConnectedOffersFilesAtOnce();
    void importButtonsSitAtTheBottomOfThePanel();
    void transferListCannotCloseWhileLoading();
    void sequenceRowsReadAsWordsAndHandOnTheirFileName();
    void exportTileCopiesTheTickedSequencesToAFolder();
    void cloneTileSendsToTheMarkedStations();
    void profileBarShowsTheCurrentStation();

private:
    //! Answers as the information server does: later, from the event loop.
    void answer(const QUuid &id, const QVariantMap &results);
    //! Makes the saved remote profile at row 0 connected and current.
    void connectFirstStation(const QString &uuid);

    // Shows one page at a time and returns it, or null when it can't be made. The page belongs to
    // the test, which frees it in close().
    QQuickItem *open(const QString &url, const QVariantMap &properties = QVariantMap());
    void close();
    // Looks below the current page. Before open() or after close() there is no page, and the
    // result is null.
    QQuickItem *item(const QString &name) const { return findItem(m_page, name); }
    void click(QQuickItem *target);
    void typeInto(QQuickItem *field, const QString &text);
    //! The width of the frame drawn round \a row, 0 when it has none.
    static qreal frameWidth(QQuickItem *row);

    // Members are destroyed in reverse order, so the station declared first outlives the manager,
    // the engine and the window.
    std::unique_ptr<ApplicationTest::ApplicationStation> m_station;
    StationTest::ManagerBench m_bus;
    std::unique_ptr<Profiles> m_profiles;
    EditorApplication m_application;
    // Shared by the whole run and declared before the window, so it outlives the window.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // A raw pointer, deleted by close(), which also sets it to null. It must not be kept across a
    // call of open(), since that closes the previous page.
    QQuickItem *m_page = nullptr;
};

void TestProfilePages::initTestCase()
{
    // Qt takes the scene graph backend when the first window is set up, so this has to come before
    // any window exists.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    ApplicationTest::ApplicationStation::Options options;
    options.withGuiEngine = false;
    options.editorOnly = true;
    m_station = std::make_unique<ApplicationTest::ApplicationStation>(options);
    QVERIFY(m_station->isValid());
    QVERIFY(StationTest::stationConfiguration());
    // Types must be registered before the engine loads a page that imports them.
    registerStationQmlTypes();
    Profiles::registerClass();
    m_engine.rootContext()->setContextProperty(QStringLiteral("application"), &m_application);
    Glyph *glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
    QVERIFY(glyph);
    m_engine.rootContext()->setContextProperty(QStringLiteral("glyphFont"), glyph);
    m_window = std::make_unique<QQuickWindow>();
    // Large enough for a page at its full size: a click goes to the centre of its target, which
    // must lie inside the window to be hit.
    m_window->resize(1400, 1100);
    m_window->show();
    // Rendering and input need an exposed window. Without the wait, the first test could click
    // before the window is ready.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestProfilePages::init()
{
    // Emptied before the manager is built, so that it starts without profiles left by an earlier
    // test.
    QDir(PreConfiguration::profilesDirectoryPath()).removeRecursively();
    // There is no information server behind the manager. Its commands are seen through its signal,
    // and answer() brings the replies.
    m_profiles = std::make_unique<Profiles>(nullptr, QPointer<DInformationServer>(), QStringLiteral("1.3.0"));
    m_engine.rootContext()->setContextProperty(QStringLiteral("profiles"), m_profiles.get());
    m_application.configChanges = 0;
    m_application.results.clear();
}

void TestProfilePages::cleanup()
{
    // The order matters: the page goes first because its bindings read the manager, then the
    // context property is cleared, and the manager is destroyed last, when nothing in QML refers
    // to it any longer.
    close();
    m_engine.rootContext()->setContextProperty(QStringLiteral("profiles"), nullptr);
    m_profiles.reset();
}

void TestProfilePages::answer(const QUuid &id, const QVariantMap &results)
{
    // The queued call copies its arguments and runs the slot on a later turn of the event loop.
    // The caller has to wait for the effect, with a spy or a QTRY check. The id has to match: it
    // is the profile's uuid for a status answer, or the id taken from the sent command.
    QMetaObject::invokeMethod(m_profiles.get(), "sltRcvHalvoCommand", Qt::QueuedConnection, Q_ARG(QUuid, id),
        Q_ARG(QVariantMap, results));
}

void TestProfilePages::connectFirstStation(const QString &uuid)
{
    // Reads the saved profiles into the manager's list, so the profile must have been saved before
    // this helper is called.
    m_profiles->updateProfilesList();
    QSharedPointer<ProfileModel> profile = m_profiles->profilesList()->m_items.first();
    // The spy is attached before the answer is posted, so the signal can't slip by between the
    // two.
    QSignalSpy updated(profile.data(), &ProfileModel::sigProfileProcessGetStatusFinished);
    answer(QUuid(uuid), { { "commandName", "getStatus" }, { "status", true }, { "appName", "S1" }, { "version", "1.3.0" } });
    QVERIFY(updated.wait(5000));
    QVERIFY(profile->isConnected());
    // Selected after the status answer has been handled, so the profile is already connected when
    // it becomes the current one.
    m_profiles->selectProfile(0);
    QVERIFY(m_profiles->isCurrentProfileConnected());
}

QQuickItem *TestProfilePages::open(const QString &url, const QVariantMap &properties)
{
    close();
    QQmlComponent component(&m_engine, QUrl(url));
    // Creation is split in two so that parent, size and properties are set before
    // completeCreate(). The page's completion handlers then see the values given here, such as
    // isActive being true, and not the defaults.
    QObject *made = component.beginCreate(m_engine.rootContext());
    m_page = qobject_cast<QQuickItem *>(made);
    // Covers both a component that failed to load and one whose root is not an item. In the second
    // case the object exists and has to be deleted.
    if (!m_page) {
        qWarning("%s", qPrintable(component.errorString()));
        delete made;
        return nullptr;
    }
    // This sets the visual parent, which places the page in the window. It does not hand over
    // ownership.
    m_page->setParentItem(m_window->contentItem());
    m_page->setSize(m_window->size());
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        m_page->setProperty(qPrintable(it.key()), it.value());
    component.completeCreate();
    // Grabbing renders a frame, which settles pending layouts, so the items have their positions
    // before the test looks at them.
    m_window->grabWindow();
    return m_page;
}

void TestProfilePages::close()
{
    delete m_page;
    m_page = nullptr;
    // Items that were given to deleteLater() would otherwise linger until the event loop next
    // runs. Flushing them here makes sure that no remains of the page react to what the test does
    // next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestProfilePages::click(QQuickItem *target)
{
    // A failed check leaves this helper, not the test that called it: the test is marked as
    // failed, but its next lines still run.
    QVERIFY(target);
    QVERIFY2(target->isVisible(), qPrintable(target->objectName()));
    // Renders once more, since an earlier step may have moved the target and its position is read
    // right after this.
    m_window->grabWindow();
    // Scene coordinates match those of the window's content. A target of 100 by 40 whose corner is
    // at (200, 300) is clicked at (250, 320).
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

qreal TestProfilePages::frameWidth(QQuickItem *row)
{
    const QObject *border = row ? row->property("border").value<QObject *>() : nullptr;
    // The border of a rectangle is an object with a width of its own. A missing row or one without
    // a border gives -1, so a check for 0 also proves that the row was found.
    return border ? border->property("width").toReal() : -1;
}

void TestProfilePages::typeInto(QQuickItem *field, const QString &text)
{
    click(field);
    // Keys go to the item with active focus. Typing before the click has taken effect would lose
    // the first characters.
    QTRY_VERIFY(field->hasActiveFocus());
    // Clears the field directly, so that what follows is typed into an empty field and passes its
    // input rules one character at a time.
    field->setProperty("text", QString());
    // Each character is sent as one Latin-1 key, so the text has to stay within that range.
    for (const QChar character : text)
        QTest::keyClick(m_window.get(), character.toLatin1());
    // Return commits the edit. The fields pass their text to the profile at that point.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
}

void TestProfilePages::addressesThatAreNotIpv4KeepConnectAndTestDisabled_data()
{
    QTest::addColumn<QString>("address");
    // Whether the field takes it when typed: the start of an address is taken, and stays unusable.
    QTest::addColumn<bool>("typable");
    QTest::newRow("octet above 255") << "192.168.1.300" << false;
    QTest::newRow("leading zero") << "010.1.1.1" << false;
    QTest::newRow("three parts") << "10.1.1" << true;
}

void TestProfilePages::addressesThatAreNotIpv4KeepConnectAndTestDisabled()
{
    QFETCH(QString, address);
    QFETCH(bool, typable);
    // A profile that holds such an address from elsewhere shows it, unusable.
    m_profiles->initNewProfile();
    // Set through the model and not through the field, which gets around the field's input rules
    // and lets it hold an address that could not be typed.
    m_profiles->currentProfile()->setIpAdress(address);
    QVERIFY(open(QStringLiteral("qrc:/profiles/ProfilesEdition.qml")));
    // Any address makes the page open as a distant profile, even one that is not usable.
    QCOMPARE(m_page->property("distant").toBool(), true);
    QQuickItem *field = item("profileAddressField");
    QCOMPARE(field->property("text").toString(), address);
    QVERIFY(!item("profileConnectButton")->isEnabled());
    QVERIFY(!item("profileTestButton")->isEnabled());

    // The field keeps to what could still become an address.
    typeInto(field, address);
    // The field drops characters that can no longer lead to an address, so for a refused one the
    // final text differs from what was typed. "10.1.1" stays complete because a fourth part could
    // still follow, yet Connect remains disabled.
    QCOMPARE(field->property("text").toString() == address, typable);
    if (typable)
        QVERIFY(!item("profileConnectButton")->isEnabled());

    // A dotted address typed in reaches the profile as it is committed, and Connect asks its station.
    typeInto(field, QStringLiteral("192.168.1.30"));
    QTRY_COMPARE(m_profiles->currentProfile()->getIpAdress(), QStringLiteral("192.168.1.30"));
    QVERIFY(item("profileConnectButton")->isEnabled());
    QVERIFY(item("profileTestButton")->isEnabled());
    // Attached after the typing, so the one command counted is the one caused by Connect.
    QSignalSpy sent(m_profiles.get(), &Profiles::sigSendHalvoCommand);
    click(item("profileConnectButton"));
    QTRY_COMPARE(sent.count(), 1);
    QCOMPARE(sentCommands(sent).first().command, QStringLiteral("getStatus"));
}

void TestProfilePages::createNewReachesTheNewProfileState()
{
    saveProfile("S1", "192.168.1.20");
    QVERIFY(open(QStringLiteral("qrc:/profiles/ProfilesPanel.qml"), { { "isActive", true } }));
    QCOMPARE(m_page->property("contentState").toString(), QStringLiteral("profilesList"));
    QCOMPARE(m_page->property("title").toString(), QStringLiteral("TilesPage_workstations"));
    click(item("profileCreateButton"));
    QCOMPARE(m_page->property("contentState").toString(), QStringLiteral("newProfile"));
    // The new profile becomes the current one as soon as the button is clicked, before anything
    // has been entered.
    QVERIFY(m_profiles->isProfileSelected());
    QVERIFY(item("ProfilesEdition")->isVisible());
    // A new local profile may start from a backup file: the button of the import list's words.
    click(item("profileKindLocal"));
    QVERIFY(item("profileBackupButton")->isVisible());
    QCOMPARE(item("profileBackupButton")->property("title").toString(), QStringLiteral("ProfilesEdition_Load_from_file"));

    // Cancel drops the new profile and goes back to the list.
    click(item("profileCancelButton"));
    QCOMPARE(m_page->property("contentState").toString(), QStringLiteral("profilesList"));
    QVERIFY(!m_profiles->isProfileSelected());

    // Closing the tile drops a current profile that is not valid.
    click(item("profileCreateButton"));
    QVERIFY(m_profiles->isProfileSelected());
    // The profile just created has no name and is not valid, which is why closing the tile drops
    // it.
    m_page->setProperty("isActive", false);
    QVERIFY(!m_profiles->isProfileSelected());
    // An inactive panel has no content state. It starts again from the list the next time it is
    // activated.
    QCOMPARE(m_page->property("contentState").toString(), QString());
}

void TestProfilePages::editionOpensInTheKindOfTheProfile()
{
    // The empty address is what makes this profile local, and the page is expected to open in that
    // kind.
    saveProfile("Bench", "", "1.3.0");
    QVERIFY(open(QStringLiteral("qrc:/profiles/ProfilesPanel.qml"), { { "isActive", true } }));
    // Rows are made by the view and may appear a moment after the page, hence the repeated check
    // before the click.
    QTRY_VERIFY(item("profileRow_0"));
    click(item("profileRow_0"));
    QVERIFY(item("profileEditButton")->isEnabled());
    click(item("profileEditButton"));
    QCOMPARE(m_page->property("contentState").toString(), QStringLiteral("editProfile"));
    QQuickItem *edition = item("ProfilesEdition");
    QCOMPARE(edition->property("distant").toBool(), false);
    QCOMPARE(item("profileNameField")->property("text").toString(), QStringLiteral("Bench"));
    QCOMPARE(item("profileBackupButton")->property("title").toString(), QStringLiteral("ProfilesEdition_Update_from_file"));
    QVERIFY(item("profileVersionField")->isVisible());

    // Another kind starts the profile afresh, but for its address.
    m_profiles->currentProfile()->setIpAdress(QStringLiteral("10.0.0.9"));
    click(item("profileKindDistant"));
    QCOMPARE(edition->property("distant").toBool(), true);
    QCOMPARE(m_profiles->currentProfile()->getName(), QString());
    QCOMPARE(m_profiles->currentProfile()->getVersionNumber(), QString());
    QCOMPARE(m_profiles->currentProfile()->getIpAdress(), QStringLiteral("10.0.0.9"));
    QCOMPARE(item("profileAddressField")->property("text").toString(), QStringLiteral("10.0.0.9"));
}

void TestProfilePages::selectAndDeleteFromTheList()
{
    saveProfile("A", "192.168.1.21");
    saveProfile("B", "192.168.1.22");
    QVERIFY(open(QStringLiteral("qrc:/profiles/ProfilesPanel.qml"), { { "isActive", true } }));
    QTRY_VERIFY(item("profileRow_1"));
    QVERIFY(!item("profileSelectButton")->isEnabled());
    // The signal is declared in QML and has no C++ member pointer, so it is named by its
    // signature.
    QSignalSpy done(m_page, SIGNAL(sigPanelOkClicked()));
    // The rows stand in the order A, B, so row 1 is B, which is checked by name after the
    // selection.
    click(item("profileRow_1"));
    click(item("profileSelectButton"));
    QCOMPARE(done.count(), 1);
    QVERIFY(m_profiles->isProfileSelected());
    QCOMPARE(m_profiles->currentProfile()->getName(), QStringLiteral("B"));

    // Delete needs no confirmation.
    click(item("profileRow_0"));
    click(item("profileDeleteButton"));
    // Both sides are checked: the list loses its row, and on disk one of the two profile folders
    // is left.
    QTRY_COMPARE(m_profiles->proxyProfilesList()->rowCount(), 1);
    QCOMPARE(QDir(PreConfiguration::profilesDirectoryPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

void TestProfilePages::cancellingTheCommunicationPopupRemovesTheOverrideItMade()
{
    m_profiles->initNewProfile();
    QVERIFY(open(QStringLiteral("qrc:/profiles/ProfilesEdition.qml")));
    typeInto(item("profileAddressField"), QStringLiteral("192.168.1.40"));
    const QString uuid = m_profiles->currentProfile()->getUuid().toString();
    QVERIFY(!uuid.isEmpty());
    // The override is a file in the folder named after the profile's uuid. Its presence is the
    // state that the popup switches on and off.
    const QString overrideFile
        = QDir(PreConfiguration::profilesDirectoryPath()).filePath(uuid + QStringLiteral("/config_api_client.json"));
    QVERIFY(!QFile::exists(overrideFile));

    auto *popup = m_page->property("communicationPopup").value<QObject *>();
    QVERIFY(popup);
    click(item("profileCommunicationButton"));
    QTRY_VERIFY(popup->property("opened").toBool());
    // The content of a popup is shown in the window's overlay and not below the page, so item()
    // would not find it. The search starts from the popup's own content item.
    auto *overlayRoot = qobject_cast<QQuickItem *>(popup->property("contentItem").value<QObject *>());
    QQuickItem *overrideButton = findItem(overlayRoot, QStringLiteral("communicationOverrideButton"));
    QVERIFY(overrideButton);
    QTRY_VERIFY(overrideButton->isVisible());
    click(overrideButton);
    // The file is written at the click and not when the popup is accepted. Cancelling therefore
    // has to remove it again, which is checked below.
    QVERIFY(QFile::exists(overrideFile));
    QCOMPARE(m_application.configChanges, 1);
    // The live client is not redirected by the popup.
    QVERIFY(!m_profiles->apiClient()->isProfileOverride());

    click(findItem(overlayRoot, QStringLiteral("cancelButton")));
    QTRY_VERIFY(!popup->property("opened").toBool());
    QVERIFY(!QFile::exists(overrideFile));

    // Accepted, the override stays.
    click(item("profileCommunicationButton"));
    QTRY_VERIFY(popup->property("opened").toBool());
    click(findItem(overlayRoot, QStringLiteral("communicationOverrideButton")));
    click(findItem(overlayRoot, QStringLiteral("okButton")));
    QTRY_VERIFY(!popup->property("opened").toBool());
    QVERIFY(QFile::exists(overrideFile));
}

void TestProfilePages::communicationFormFollowsTheOverride()
{
    // Without a profile only the client's page shows.
    QVERIFY(open(QStringLiteral("qrc:/view-configuration/CommunicationConfigForm.qml")));
    QVERIFY(!item("communicationModeRow")->isVisible());
    QVERIFY(item("ServiceApiClient")->isVisible());
    QTRY_VERIFY(item("apiClientPortOnly") && item("apiClientPortOnly")->isVisible());

    // A current profile without a folder of its own offers no override.
    const QString uuid = saveProfile("S1", "192.168.1.20");
    m_profiles->updateProfilesList();
    m_profiles->selectProfile(0);
    QTRY_VERIFY(item("communicationModeRow")->isVisible());
    QVERIFY(item("apiClientProfileServer")->isVisible());
    QCOMPARE(item("communicationModeLabel")->property("text").toString(),
        QStringLiteral("ConfigurationCommunication_Mode_Default"));

    BeApiClient *client = m_profiles->apiClient();
    // Giving the client a profile folder is what makes an override possible; the button appears as
    // a result, so its visibility is awaited.
    client->setProfileFolder(QDir(PreConfiguration::profilesDirectoryPath()).filePath(uuid));
    QTRY_VERIFY(item("communicationOverrideButton")->isVisible());
    QVERIFY(!item("communicationResetButton")->isVisible());
    click(item("communicationOverrideButton"));
    QVERIFY(client->isProfileOverride());
    QTRY_COMPARE(item("communicationModeLabel")->property("text").toString(),
        QStringLiteral("ConfigurationCommunication_Mode_Override"));
    QVERIFY(item("communicationResetButton")->isVisible());
    click(item("communicationResetButton"));
    QVERIFY(!client->isProfileOverride());
    // One change for setting the override and one for the reset. Showing the form and selecting
    // the profile add none.
    QCOMPARE(m_application.configChanges, 2);
}

void TestProfilePages::leavingTheCommunicationTabAppliesOnce()
{
    ApplyCounter counter;
    // Takes the place of the real manager and must do so before the page is opened, since the page
    // calls whatever "profiles" stands for.
    m_engine.rootContext()->setContextProperty(QStringLiteral("profiles"), &counter);
    QVERIFY(open(QStringLiteral("qrc:/view-configuration/ConfigurationCommunication.qml")));
    QCOMPARE(counter.applied, 0);
    // The request comes from the page being destroyed: the count is 0 while it is open and 1
    // afterwards.
    close();
    QCOMPARE(counter.applied, 1);
    // The counter is a local of this test, so the real manager is put back before the counter goes
    // out of scope.
    m_engine.rootContext()->setContextProperty(QStringLiteral("profiles"), m_profiles.get());
}

// The mode row of the editor's Communication tab lies over the page's dark
// background, in a popup over the popup's light one: its text is light on the
// tab and dark in the popup, so that it reads in both.
void TestProfilePages::communicationModeReadsOverItsBackground()
{
    saveProfile("S1", "192.168.1.20");
    m_profiles->updateProfilesList();
    m_profiles->selectProfile(0);
    QVERIFY(open(QStringLiteral("qrc:/view-configuration/CommunicationConfigForm.qml")));
    QTRY_VERIFY(item("communicationModeRow")->isVisible());
    // Taken as a value before close(), because the label is deleted together with its page.
    const QColor inPopup = item("communicationModeLabel")->property("color").value<QColor>();
    close();
    QVERIFY(open(QStringLiteral("qrc:/view-configuration/ConfigurationCommunication.qml")));
    QTRY_VERIFY(item("communicationModeRow")->isVisible());
    const QColor onTab = item("communicationModeLabel")->property("color").value<QColor>();
    // Lightness runs from 0 for black to 1 for white. The gap between 0.8 and 0.5 leaves room for
    // a change of shade but not for one colour used in both places.
    QVERIFY2(onTab.lightnessF() > 0.8, qPrintable(onTab.name()));
    QVERIFY2(inPopup.lightnessF() < 0.5, qPrintable(inPopup.name()));
}

void TestProfilePages::importTileOfAStationNotConnectedOffersFilesAtOnce()
{
    saveProfile("S1", "192.168.1.20");
    m_profiles->updateProfilesList();
    m_profiles->selectProfile(0);
    // Selected without a status answer, so the profile is current but not connected. That is what
    // sends the tile to its file mode.
    QVERIFY(m_profiles->isCurrentProfileNotConnected());
    // Attached before the page is opened, so a request sent while it loads or becomes active would
    // be counted too.
    QSignalSpy sent(m_profiles.get(), &Profiles::sigSendHalvoCommand);
    QVERIFY(open(QStringLiteral("qrc:/profiles/ImportSequencesPanel.qml")));
    // Attached while the tile is still inactive, as activating it is what emits the signal.
    QSignalSpy modal(m_page, SIGNAL(sigSetModalMode(bool)));
    m_page->setProperty("isActive", true);
    QCOMPARE(m_page->property("contentState").toString(), QStringLiteral("localMode"));
    QQuickItem *loadFromFile = findItem(item("importTransferList"), QStringLiteral("transferActionButton"));
    QVERIFY(loadFromFile && loadFromFile->isVisible() && loadFromFile->isEnabled());
    QCOMPARE(loadFromFile->property("title").toString(), QStringLiteral("ProfilesEdition_Load_from_file"));
    QCOMPARE(sent.count(), 0);
    QCOMPARE(modal.last().at(0).toBool(), true);

    // Files chosen in the dialog are imported and listed, one row per name.
    QTemporaryDir source;
    const QString file = source.filePath(QStringLiteral("door.seq"));
    QFile seq(file);
    QVERIFY(seq.open(QIODevice::WriteOnly));
    seq.write("PK");
    seq.close();
    // The same file is passed twice on purpose: both entries have the name "door", so they must
    // end up in one row.
    const QVariant urls = QVariantList { QUrl::fromLocalFile(file).toString(), QUrl::fromLocalFile(file).toString() };
    // Calls the page's handler directly, in place of the file dialog, which a test can't operate.
    // Parameters of QML functions are passed as QVariant.
    QVERIFY(QMetaObject::invokeMethod(m_page, "acceptFiles", Q_ARG(QVariant, urls)));
    QCOMPARE(m_page->property("contentState").toString(), QStringLiteral("localMode"));
    QTRY_VERIFY(findItem(item("importTransferList"), QStringLiteral("transferRow_door")));
    QCOMPARE(findItem(item("importTransferList"), QStringLiteral("transferRows"))->property("count").toInt(), 1);
    QCOMPARE(findItem(item("importTransferList"), QStringLiteral("transferRow_door"))->property("rowWord").toString(),
        QStringLiteral("OK"));
    // Importing from files has to work without the station, so still no command may have gone out.
    QCOMPARE(sent.count(), 0);
}

// The transfer list fills the panel: its rows take the room, its buttons
// the panel's foot, whatever the number of rows.
void TestProfilePages::importButtonsSitAtTheBottomOfThePanel()
{
    saveProfile("S1", "192.168.1.20");
    m_profiles->updateProfilesList();
    m_profiles->selectProfile(0);
    QVERIFY(open(QStringLiteral("qrc:/profiles/ImportSequencesPanel.qml")));
    m_page->setProperty("isActive", true);
    QCOMPARE(m_page->property("contentState").toString(), QStringLiteral("localMode"));
    QQuickItem *content = item("importContent");
    QVERIFY(content);
    // A content of height 0 could let the check on the buttons pass for the wrong reason.
    QVERIFY(content->height() > 0);
    for (const QString &name : { QStringLiteral("transferActionButton"), QStringLiteral("transferCloseButton") }) {
        QQuickItem *button = findItem(item("importTransferList"), name);
        QVERIFY(button && button->isVisible());
        // Brings the button into the coordinates of the content, so its lower edge can be compared
        // directly with the content's height.
        const QRectF inContent = button->mapRectToItem(content, QRectF(0, 0, button->width(), button->height()));
        // One pixel is allowed for rounding. In a content 600 high, a button ending at 599.5
        // passes and one ending at 590 does not.
        QVERIFY2(qAbs(inContent.bottom() - content->height()) <= 1,
            qPrintable(QStringLiteral("%1 ends at %2 of %3").arg(name).arg(inContent.bottom()).arg(content->height())));
    }
}

void TestProfilePages::transferListCannotCloseWhileLoading()
{
    const QString uuid = saveProfile("S1", "192.168.1.20");
    connectFirstStation(uuid);
    QSignalSpy sent(m_profiles.get(), &Profiles::sigSendHalvoCommand);
    QVERIFY(open(QStringLiteral("qrc:/profiles/ImportSequencesPanel.qml"), { { "isActive", true } }));
    QCOMPARE(m_page->property("contentState").toString(), QStringLiteral("loading"));
    QTRY_COMPARE(sent.count(), 1);
    QCOMPARE(sentCommands(sent).first().command, QStringLiteral("getSequencesList"));
    // The id is the one the manager sent, which ties this reply to its request. The list keeps the
    // order given, so row 0 is "hood" and row 1 is "door".
    answer(sentCommands(sent).first().id,
        { { "commandName", "getSequencesList" }, { "status", true }, { "sequencesList", QStringList { "hood", "door" } } });
    QTRY_COMPARE(m_page->property("contentState").toString(), QStringLiteral("showList"));

    QQuickItem *list = item("importChoiceList");
    QQuickItem *importSelected = findItem(list, QStringLiteral("sequencesMainButton"));
    QQuickItem *fromFiles = findItem(list, QStringLiteral("sequencesActionButton"));
    // The two buttons exclude each other: with nothing ticked files can be loaded, and with a row
    // ticked the selection can be imported.
    QVERIFY(!importSelected->isEnabled());
    QVERIFY(fromFiles->isEnabled());
    click(findItem(list, QStringLiteral("sequenceRow_1")));
    QVERIFY(importSelected->isEnabled());
    QVERIFY(!fromFiles->isEnabled());

    // Drops the list request from the spy, so the next command counted is the one for the file.
    sent.clear();
    click(importSelected);
    QCOMPARE(m_page->property("contentState").toString(), QStringLiteral("loadingList"));
    const QList<Sent> requests = sentCommands(sent);
    // The size is checked first, since taking the first element of an empty list is not allowed.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().parameters.value("sequenceName").toString(), QStringLiteral("door"));
    QQuickItem *closeButton = findItem(item("importTransferList"), QStringLiteral("transferCloseButton"));
    QTRY_VERIFY(findItem(item("importTransferList"), QStringLiteral("transferRow_door")));
    QCOMPARE(findItem(item("importTransferList"), QStringLiteral("transferRow_door"))->property("rowWord").toString(),
        QStringLiteral("Loading"));
    // The request is still open here. Closing has to wait until its answer has arrived and the row
    // no longer reads "Loading".
    QVERIFY(!closeButton->isEnabled());

    answer(requests.first().id, { { "commandName", "getSequencefile" }, { "status", true },
                                    { "file", QByteArray("PK-door") }, { "fileName", "door.seq" } });
    QTRY_VERIFY(closeButton->isEnabled());
    QCOMPARE(findItem(item("importTransferList"), QStringLiteral("transferRow_door"))->property("rowWord").toString(),
        QStringLiteral("OK"));
    QSignalSpy done(m_page, SIGNAL(sigPanelOkClicked()));
    click(closeButton);
    QCOMPARE(done.count(), 1);
}

void TestProfilePages::sequenceRowsReadAsWordsAndHandOnTheirFileName()
{
    const QString uuid = saveProfile("S1", "192.168.1.20");
    connectFirstStation(uuid);
    QSignalSpy sent(m_profiles.get(), &Profiles::sigSendHalvoCommand);
    QVERIFY(open(QStringLiteral("qrc:/profiles/ImportSequencesPanel.qml"), { { "isActive", true } }));
    QTRY_COMPARE(sent.count(), 1);
    // Three names for three cases. "A1_2_hood_V" splits into A1, version 2, hood and V;
    // "B7_13_left-door_T" has a hyphen that must survive; "spare" has no such parts at all.
    answer(sentCommands(sent).first().id,
        { { "commandName", "getSequencesList" }, { "status", true },
          { "sequencesList", QStringList { "A1_2_hood_V", "B7_13_left-door_T", "spare" } } });
    QTRY_COMPARE(m_page->property("contentState").toString(), QStringLiteral("showList"));

    QQuickItem *list = item("importChoiceList");
    QQuickItem *hood = findItem(list, QStringLiteral("sequenceRow_0"));
    QQuickItem *door = findItem(list, QStringLiteral("sequenceRow_1"));
    QVERIFY(hood && door);
    // The sequence as a person names it, then its version and edit status;
    // a name that is no sequence file name stands as it is.
    const QString hoodText = hood->property("rowText").toString();
    const QString doorText = door->property("rowText").toString();
    QVERIFY2(hoodText.startsWith(QStringLiteral("A1 – hood · EditSequencePanel_Version 2 · ")), qPrintable(hoodText));
    QVERIFY2(doorText.startsWith(QStringLiteral("B7 – left-door · EditSequencePanel_Version 13 · ")),
        qPrintable(doorText));
    // Something has to follow the last separator, so the closing letter of the file name must have
    // been turned into a status text.
    QVERIFY2(!hoodText.endsWith(QStringLiteral(" · ")) && hoodText != doorText, qPrintable(hoodText));
    QCOMPARE(findItem(list, QStringLiteral("sequenceRow_2"))->property("rowText").toString(), QStringLiteral("spare"));
    QCOMPARE(findItem(door, QStringLiteral("sequenceRowCell0"))->property("text").toString(),
        QStringLiteral("B7 – left-door"));

    // The filter still finds a row by its file name.
    typeInto(findItem(list, QStringLiteral("sequencesFilterField")), QStringLiteral("13_left"));
    QTRY_VERIFY(!hood->isVisible());
    QVERIFY(door->isVisible());
    // Emptying the filter brings back the hidden row, which the frame checks below need.
    findItem(list, QStringLiteral("sequencesFilterField"))->setProperty("text", QString());
    QTRY_VERIFY(hood->isVisible());

    // A click ticks the row and makes it the current one, framed as in
    // every list; the other rows have no frame.
    QCOMPARE(frameWidth(findItem(door, QStringLiteral("sequenceRowBackground"))), 0.0);
    click(door);
    QTRY_VERIFY(door->property("rowChecked").toBool());
    QVERIFY(!hood->property("rowChecked").toBool());
    // Ticked and current are separate properties, and one click sets both.
    QVERIFY(door->property("isCurrent").toBool());
    QVERIFY(frameWidth(findItem(door, QStringLiteral("sequenceRowBackground"))) >= 2);
    QCOMPARE(frameWidth(findItem(hood, QStringLiteral("sequenceRowBackground"))), 0.0);

    // What is asked of the station is the file's own name.
    sent.clear();
    click(findItem(list, QStringLiteral("sequencesMainButton")));
    const QList<Sent> requests = sentCommands(sent);
    QCOMPARE(requests.size(), 1);
    // The request carries the name as it came from the station, not the "B7 – left-door" shown in
    // the row. The station could not find its file by the displayed text.
    QCOMPARE(requests.first().parameters.value("sequenceName").toString(), QStringLiteral("B7_13_left-door_T"));
}

void TestProfilePages::exportTileCopiesTheTickedSequencesToAFolder()
{
    const QString sequences = DBeConfiguration::getInstance()->sequencesDirectoryPath();
    // The sequences folder is not cleared by init(), so it is emptied here; row 0 is then sure to
    // be the file written next.
    QDir(sequences).removeRecursively();
    // This writeAll() makes the missing folder first, which is needed right after the removal.
    QVERIFY(writeAll(QDir(sequences).filePath(QStringLiteral("S1_1_door_V.seq")), "PK door"));

    // Without a station, the folder is the only way out.
    saveProfile("Bench", QString());
    m_profiles->updateProfilesList();
    m_profiles->selectProfile(0);
    QVERIFY(open(QStringLiteral("qrc:/profiles/ExportSequencesPanel.qml")));
    m_page->setProperty("isActive", true);
    QCOMPARE(m_page->property("contentState").toString(), QStringLiteral("localMode"));
    QQuickItem *list = item("exportChoiceList");
    // With no station to send to, the main button is hidden and not merely disabled, and the
    // button for the folder takes over.
    QVERIFY(!findItem(list, QStringLiteral("sequencesMainButton"))->isVisible());
    QVERIFY(findItem(list, QStringLiteral("sequencesActionButton"))->isVisible());
    QTRY_VERIFY(findItem(list, QStringLiteral("sequenceRow_0")));
    click(findItem(list, QStringLiteral("sequenceRow_0")));

    QTemporaryDir exports;
    // Stands in for the folder dialog, with the folder passed as a URL text as the dialog would
    // give it.
    QVERIFY(QMetaObject::invokeMethod(m_page, "acceptFolder", Q_ARG(QVariant, QUrl::fromLocalFile(exports.path()).toString())));
    QCOMPARE(m_page->property("contentState").toString(), QStringLiteral("loadingList"));
    QFile copied(QDir(exports.path()).filePath(QStringLiteral("SEQUENCES/S1_1_door_V.seq")));
    // The copy is read without waiting, so it must be complete when acceptFolder() returns. Just
    // the row in the list is given time to appear.
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("PK door"));
    QTRY_VERIFY(findItem(item("exportTransferList"), QStringLiteral("transferRow_S1_1_door_V")));
    QCOMPARE(findItem(item("exportTransferList"), QStringLiteral("transferRow_S1_1_door_V"))->property("rowWord").toString(),
        QStringLiteral("OK"));
    QVERIFY(findItem(item("exportTransferList"), QStringLiteral("transferCloseButton"))->isEnabled());

    // Closing the tile empties its lists.
    m_page->setProperty("isActive", false);
    // The page's lists are models with a count. Both must be empty, or the tile would open next
    // time with old rows.
    QCOMPARE(m_page->property("transferRows").value<QObject *>()->property("count").toInt(), 0);
    QCOMPARE(m_page->property("choices").value<QObject *>()->property("count").toInt(), 0);
}

void TestProfilePages::cloneTileSendsToTheMarkedStations()
{
    const QString sequences = DBeConfiguration::getInstance()->sequencesDirectoryPath();
    QDir(sequences).removeRecursively();
    QVERIFY(writeAll(QDir(sequences).filePath(QStringLiteral("S1_1_door_V.seq")), "PK door"));

    const QString first = saveProfile("S1", "192.168.1.20");
    const QString second = saveProfile("S2", "192.168.1.21");
    QVERIFY(open(QStringLiteral("qrc:/profiles/ClonePanel.qml")));
    // Attached before the tile becomes active, since activating it asks for the status of every
    // saved profile: two profiles, two commands.
    QSignalSpy asked(m_profiles.get(), &Profiles::sigSendHalvoCommand);
    m_page->setProperty("isActive", true);
    QCOMPARE(m_page->property("contentState").toString(), QStringLiteral("showProfilesList"));
    // Only the stations that answer are listed.
    QCOMPARE(asked.count(), 2);
    // Neither station has answered yet, so there must be no row.
    QVERIFY(!item("profileRow_0"));
    for (const QString &uuid : { first, second })
        answer(QUuid(uuid), { { "commandName", "getStatus" }, { "status", true }, { "appName", uuid == first ? "S1" : "S2" },
                                { "version", "1.3.0" } });
    QTRY_VERIFY(item("profileRow_1"));
    QQuickItem *exportToSelected = item("cloneExportToSelectedButton");
    QVERIFY(!exportToSelected->isEnabled());
    QQuickItem *secondRow = item("profileRow_1");
    // Each row's check box stands within its row, clear of its neighbours.
    for (QQuickItem *row : { item("profileRow_0"), secondRow }) {
        QQuickItem *mark = findItem(findItem(row, QStringLiteral("profileMark")), QStringLiteral("checkBoxIndicator"));
        QVERIFY(mark);
        // Measured in the coordinates of the row: a box from 5 to 25 in a row of 30 passes, while
        // one reaching 32 would overlap the next row.
        const QRectF box = mark->mapRectToItem(row, QRectF(0, 0, mark->width(), mark->height()));
        QVERIFY2(box.top() >= 0 && box.bottom() <= row->height(),
            qPrintable(QStringLiteral("box %1 to %2 in a row of %3").arg(box.top()).arg(box.bottom()).arg(row->height())));
    }
    // Kept now, because the text is needed after the page has moved on to the list of sequences.
    const QString secondText = findItem(secondRow, QStringLiteral("profileText"))->property("text").toString();
    click(findItem(secondRow, QStringLiteral("profileMark")));
    QTRY_VERIFY(exportToSelected->isEnabled());
    // The picked station is framed as in every list, the other is not.
    QVERIFY(frameWidth(secondRow) >= 2);
    QCOMPARE(frameWidth(item("profileRow_0")), 0.0);
    click(exportToSelected);
    QCOMPARE(m_page->property("contentState").toString(), QStringLiteral("showSequencesList"));

    // A second spy that starts at zero, so the two status requests do not mix with the upload.
    QSignalSpy sent(m_profiles.get(), &Profiles::sigSendHalvoCommand);
    QQuickItem *list = item("cloneChoiceList");
    QTRY_VERIFY(findItem(list, QStringLiteral("sequenceRow_0")));
    click(findItem(list, QStringLiteral("sequenceRow_0")));
    click(findItem(list, QStringLiteral("sequencesMainButton")));
    QCOMPARE(m_page->property("contentState").toString(), QStringLiteral("loadingList"));
    // One ticked sequence times one marked station gives one command. The station left unmarked
    // gets nothing.
    QCOMPARE(sent.count(), 1);
    const QVariantMap command = sent.first().at(1).toMap();
    QCOMPARE(command.value("command").toString(), QStringLiteral("uploadSequence"));
    // The row's text ends with the station's address. Comparing with it ties the target to the row
    // that was marked, without assuming which of the two stations stands in row 1.
    QVERIFY2(secondText.endsWith(command.value("targetIp").toString()), qPrintable(secondText));
    // The upload has not been answered, so the list can't be closed yet, as on the import tile.
    QVERIFY(!findItem(item("cloneTransferList"), QStringLiteral("transferCloseButton"))->isEnabled());

    // Closing the tile empties the profile list and the transfer rows.
    m_page->setProperty("isActive", false);
    QCOMPARE(m_profiles->profilesList()->m_items.size(), 0);
    QCOMPARE(m_page->property("transferRows").value<QObject *>()->property("count").toInt(), 0);
}

void TestProfilePages::profileBarShowsTheCurrentStation()
{
    QVERIFY(open(QStringLiteral("qrc:/profiles/WorkspaceProfileBar.qml")));
    // Gray is also the colour for having no current profile at all.
    QCOMPARE(m_page->property("lampColor").toString(), QStringLiteral("gray"));
    QCOMPARE(item("profileBarText")->property("text").toString(),
        QStringLiteral("WorkplaceProfileBar_no_workstation_selected"));
    QVERIFY(!item("profileBarChanged")->isVisible());

    const QString uuid = saveProfile("S1", "192.168.1.20");
    connectFirstStation(uuid);
    QTRY_COMPARE(item("profileBarText")->property("text").toString(), QStringLiteral("S1"));
    // Compared with the model's own colour, so the check is that the lamp follows the profile,
    // whatever colour that is.
    QCOMPARE(m_page->property("lampColor").toString(), m_profiles->currentProfile()->getStatusColor());
    m_profiles->setConfigurationChanged(true);
    QTRY_VERIFY(item("profileBarChanged")->isVisible());
}

// These tests open a window, so they need the GUI application that this macro creates before the
// test object is built.
QTEST_MAIN(TestProfilePages)
#include "tst_profile_pages.moc"
