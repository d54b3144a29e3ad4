/*
 * Hosts the station's application inside a test process and drives it: users log in, sequence
 * files are written, runs are launched, and one QML panel at a time is shown in a window and given
 * mouse and key input. The constructor sets up the application, the step plug-ins and then the
 * plug-in records, and the run methods rely on all three. writeSequence() returns the base name
 * that launch() takes, and the records then tell which orders and inputs reached the steps.
 * Methods that depend on the application's answer poll for it with waitUntil() and report failure
 * as false, null or an empty string.
 */
#include <station/production/tests/panel_station.h>

#include <station/shell/tests/application/application_station.h>
#include <station/shell/tests/application/application_workspace_fixture.h>
#include <station/shell/glyph.h>

#include <access_management/access_control_manager.h>
#include <configuration/d_be_configuration.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/d_gui_step.h>
#include <utilities/io/d_utilities_files.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/quick_item_search.h>
#include <sequencer_bench.h>

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

namespace PanelTest {

namespace {

//! The step plug-ins the application loads: one per step type of the screens.
const QStringList c_stepPlugins { QStringLiteral("plgn_test_sequence_step"),
    QStringLiteral("plgn_test_sequence_message_step"), QStringLiteral("plgn_test_sequence_user_input_step"),
    QStringLiteral("plgn_test_sequence_button_input_step"), QStringLiteral("plgn_test_sequence_external_data_step"),
    QStringLiteral("plgn_test_sequence_photo_input_step"), QStringLiteral("plgn_test_sequence_tightening_step"),
    QStringLiteral("plgn_test_sequence_label_print_step") };

const QString c_keyEventType = QStringLiteral("eventType");
const QString c_keyReturns = QStringLiteral("returns");
const QString c_keyDelayMs = QStringLiteral("delayMs");
// Serves twice in inputsSent(): as the name of the command record and as the key of the value
// inside its data.
const QString c_commandUserInput = QStringLiteral("userInput");

// QSaveFile writes to a temporary file and puts it in place at the commit, so a failed or short
// write leaves the file at the path as it was. Empty content succeeds too, since write() then
// returns 0, which equals its size; writeResultsFile() needs that.
bool writeWhole(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && commitSaveFile(file);
}

//! Whether any row of \a model shows \a text in one of its roles.
bool modelShows(const QAbstractItemModel *model, const QString &text)
{
    if (!model)
        return false;
    // Each role the model names is tried on column 0, so callers need not know which role carries
    // the text. The match is on the whole text, not on a part of it.
    const QList<int> roles = model->roleNames().keys();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        for (int role : roles) {
            if (model->data(index, role).toString() == text)
                return true;
        }
    }
    return false;
}

} // namespace

PanelStation::PanelStation() : PanelStation(ApplicationTest::ApplicationStation::Options())
{
}

// m_valid is set by the last statement only, so each early return below skips it. A test has to
// check validity before it uses the run methods.
PanelStation::PanelStation(const ApplicationTest::ApplicationStation::Options &options)
{
    // The offscreen platform has no OpenGL: windows draw in software.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    // Qt takes the scene graph backend into account only when it is chosen before the first Quick
    // window is made, so the application comes after that choice.
    m_station = std::make_unique<ApplicationTest::ApplicationStation>(options);
    if (!m_station->isValid())
        return;
    // The fonts and the icon glyph table come first, as at the program's start.
    if (!loadApplicationsFonts(QStringLiteral(":/fonts/"))) {
        qWarning("PanelStation: the program's fonts are not in the test's resources");
        return;
    }
    // sequencer() reads a property of the engine's root context, so asking for it here also checks
    // that the application has published its sequencer there.
    if (!m_station->makeApplication() || !sequencer())
        return;
    // The lambda captures this, but the context object is the engine, so the connection does not
    // end with this object by itself; the destructor cuts it. The warnings collect until
    // loadPanel() empties the list.
    QObject::connect(&m_station->engine(), &QQmlEngine::warnings, &m_station->engine(),
        [this](const QList<QQmlError> &warnings) {
            for (const QQmlError &warning : warnings)
                m_qmlErrors.append(warning.toString());
        });
    if (!loadStepPlugins())
        return;
    // launch(), waitForStepRunning() and inputsSent() use m_records without a null check, so they
    // need a station that got this far.
    m_records = std::make_unique<StationTest::SequencePluginRecords>();
    if (!m_records->connectToBus())
        return;
    // mkpath() also succeeds when the folder exists already, so only a folder that cannot be made
    // stops the station here.
    m_valid = QDir().mkpath(sequencesFolder()) && QDir().mkpath(resultsFolder());
}

PanelStation::~PanelStation()
{
    // The panel goes first because its bindings run in the engine, then its window, and the
    // application last. The application may be null when the constructor returned early, hence the
    // check before the run is stopped.
    destroyPanel();
    m_window.reset();
    if (m_station && m_station->application()) {
        // With a null receiver and a null slot this cuts every connection of the signal, not only
        // the one made in the constructor. Warnings raised during the teardown are therefore not
        // recorded.
        QObject::disconnect(&m_station->engine(), &QQmlEngine::warnings, nullptr, nullptr);
        // An open run is closed the way the operator's stop closes it, so
        // that its step instances are released before the application goes.
        if (sequencer() && sequencer()->currentSequence()) {
            // The spies are set up before the request, so an answer given during the call counts
            // as well. A refusal ends the wait too; without its spy, a refused stop would use up
            // the whole timeout.
            QSignalSpy stopped(m_station->application()->launchController(), &LaunchController::sigSequenceStopValid);
            QSignalSpy refused(m_station->application()->launchController(), &LaunchController::sigSequenceStopInvalid);
            m_station->application()->launchController()->requestSequenceStop(QStringLiteral("ui_operator:end"));
            StationTest::waitUntil([&] { return !stopped.isEmpty() || !refused.isEmpty(); });
        }
    }
    m_records.reset();
    m_station.reset();
}

Application *PanelStation::application() const
{
    return m_station ? m_station->application() : nullptr;
}

// Looked up afresh on each call. The cast gives null when the property is not set or holds an
// object of another type, so callers test the result.
Sequencer *PanelStation::sequencer() const
{
    if (!m_station)
        return nullptr;
    return qobject_cast<Sequencer *>(
        m_station->engine().rootContext()->contextProperty(QStringLiteral("sequencer")).value<QObject *>());
}

QQmlApplicationEngine &PanelStation::engine() const
{
    return m_station->engine();
}

bool PanelStation::loadStepPlugins()
{
    int count = 0;
    if (!ApplicationTest::loadPlugins(*m_station, *application(), c_stepPlugins, &count))
        return false;
    // The count is checked besides the result, so that a plug-in left out shows at set-up and not
    // later as a run whose step never starts.
    if (count != c_stepPlugins.size()) {
        qWarning("PanelStation: %d of the %d step plug-ins loaded", count, int(c_stepPlugins.size()));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- users

QString PanelStation::userNumber(const QString &rights)
{
    // Digits only, as a badge number: "8" then each letter's code.
    QString number = QStringLiteral("8");
    // Each letter adds its decimal code without a separator: "AB" gives "8" + "65" + "66" =
    // "86566", while "BA" gives "86665". The order of the letters thus makes a different user.
    for (const QChar letter : rights)
        number += QString::number(letter.unicode());
    return number;
}

bool PanelStation::ensureUser(const QString &rights)
{
    // The rights are compared as whole strings, so "AB" and "BA" are two entries, in line with
    // their two numbers.
    if (m_userRights.contains(rights))
        return true;
    // The new rights join the list before the users are built, because the loop below makes one
    // group and one user for each entry, those of earlier calls included.
    m_userRights.append(rights);
    QJsonArray groups;
    QJsonArray users;
    for (const QString &userRights : qAsConst(m_userRights)) {
        const QString groupId = QStringLiteral("g-") + userRights;
        groups.append(QJsonObject { { "id", groupId }, { "name", groupId }, { "roles", userRights } });
        // A version 5 UUID is computed from the namespace and the name, so a rights string keeps
        // the same user id each time the list is built again.
        const QUuid userId = QUuid::createUuidV5(QUuid(QStringLiteral("{2b6f0c5e-8f1d-4a57-9c3e-0d4b7a1e6f90}")),
            userRights);
        users.append(QJsonObject { { "id", userId.toString() }, { "name", QString(QStringLiteral("User ") + userRights) },
            { "number", userNumber(userRights) }, { "groupId", groupId }, { "roles", userRights },
            { "permanent", true } });
    }
    AccessControlManager *access = AccessControlManager::getInstance(QString());
    const bool loaded = access
        && access->loadUsers(
            QJsonObject { { "userGroups", groups }, { "users", users } },
            [](const QDate &date) { return date.toString(Qt::ISODate); },
            [](const QString &text) { return QDate::fromString(text, Qt::ISODate); });
    // Without this removal the next call would find the rights in the list and return true for a
    // user that was not loaded.
    if (!loaded)
        m_userRights.removeAll(rights);
    return loaded;
}

bool PanelStation::login(const QString &rights)
{
    if (!ensureUser(rights))
        return false;
    AccessControlManager *access = AccessControlManager::getInstance(QString());
    // The user is found by number, so this must be the same userNumber() that ensureUser() gave
    // the user.
    return access && access->setUserFromId(userNumber(rights));
}

void PanelStation::logout()
{
    if (AccessControlManager *access = AccessControlManager::getInstance(QString()))
        access->logout();
}

// ---------------------------------------------------------------- files

QString PanelStation::sequencesFolder() const
{
    return DBeConfiguration::getInstance()->sequencesDirectoryPath();
}

QString PanelStation::resultsFolder() const
{
    return DBeConfiguration::getInstance()->databasesDirectoryPath();
}

// Returns the base name once the sequencer lists the file, else an empty string. The version is
// fixed at 1: the id "J1", the name "door" and the status "S" give "J1_1_door_S". m_lastStepIds is
// filled before anything is written, so it changes even when the call fails.
QString PanelStation::writeSequence(const QString &sequenceId, const QString &name, const QList<QVariantMap> &steps,
    const QString &status, const QMap<QString, QByteArray> &files)
{
    QList<QVariantMap> nodes;
    m_lastStepIds.clear();
    // Each node is a copy, so the id and the tools added here do not reach the caller's maps. An
    // id the caller gave is kept, which lets a test name a step it wants to wait for.
    for (QVariantMap node : steps) {
        if (!node.contains(QStringLiteral("id")))
            node.insert(QStringLiteral("id"), QUuid::createUuid().toString());
        // The test steps need no tool.
        if (!node.contains(QStringLiteral("tools")))
            node.insert(QStringLiteral("tools"), QVariantMap());
        m_lastStepIds.append(node.value(QStringLiteral("id")).toString());
        nodes.append(node);
    }
    const QJsonArray sequence = StationTest::SequencerBench::linearSequence(sequenceId, name, nodes, {});

    const QString baseName = QStringLiteral("%1_1_%2_%3").arg(sequenceId, name, status);
    const QString archivePath = QDir(sequencesFolder()).filePath(baseName + QStringLiteral(".seq"));
    if (!StationTest::SequencerBench::writeSequenceArchive(archivePath, sequence, files))
        return QString();

    // The list is read again on the sequencer's side; the file counts once it shows.
    Sequencer *runner = sequencer();
    if (!runner)
        return QString();
    runner->loadSequencesDirectory();
    if (!StationTest::waitUntil([&] { return modelShows(runner->sequencesList(), baseName); })) {
        qWarning("PanelStation: the sequencer does not list %s", qPrintable(baseName));
        return QString();
    }
    return baseName;
}

QString PanelStation::writeResultsFile(
    const QString &serial, const QString &sequenceId, int version, const QString &name, const QString &status) const
{
    // Each arg() call fills the lowest markers left: the serial and the id take %1 and %2, the
    // version %3, the name and the status %4 and %5. "SN1", "J1", 1, "door" and "S" give
    // "SN1_J1_1_door_S.sqlite". The file itself is empty; its information is in the name.
    const QString path = QDir(resultsFolder()).filePath(
        QStringLiteral("%1_%2_%3_%4_%5.sqlite").arg(serial, sequenceId).arg(version).arg(name, status));
    return writeWhole(path, QByteArray()) ? path : QString();
}

QString PanelStation::writeFinishedRun(const QString &baseName, const QString &serial)
{
    // Set up before the launch, because a short run may end while launch() is still waiting for
    // the first step. The steps' scripts must bring the run to its end by themselves, as nothing
    // here answers them.
    QSignalSpy ended(sequencer(), &Sequencer::sigSequenceFinished);
    if (!launch(baseName, serial) || !StationTest::waitUntil([&] { return !ended.isEmpty(); })) {
        qWarning("PanelStation: the run of %s did not end", qPrintable(baseName));
        return QString();
    }
    // A failed run waits for the operator's comment, as the NOK popup gives it.
    if (sequencer()->currentSequence())
        sequencer()->setNokComment(QString());
    // The finished signal alone is not enough: the results file is looked for only after the
    // sequencer has let go of the sequence.
    if (!StationTest::waitUntil([this] { return !sequencer()->currentSequence(); })) {
        qWarning("PanelStation: the run of %s did not end", qPrintable(baseName));
        return QString();
    }
    // "<id>_<version>_<name>_<status>" of the sequence; the results file keeps all but the status.
    const QString sequencePart = baseName.left(baseName.lastIndexOf(QLatin1Char('_')) + 1);
    // For the base name "J1_1_door_S" and the serial "SN1" the pattern is
    // "SN1_J1_1_door_*.sqlite". The status stays open because it depends on how the run ended.
    const QString pattern = serial + QLatin1Char('_') + sequencePart + QStringLiteral("*.sqlite");
    const QDir saved(DBeConfiguration::getInstance()->getLocalDatabasesDirectoryPath());
    QString fileName;
    // The results thread closes the database after the run's end.
    StationTest::waitUntil([&] {
        const QStringList found = saved.entryList({ pattern }, QDir::Files);
        // value(0) gives an empty string while the list is empty, which keeps the wait going.
        fileName = found.value(0);
        return !fileName.isEmpty();
    });
    if (fileName.isEmpty()) {
        qWarning("PanelStation: the run of %s left no results file %s in %s", qPrintable(baseName),
            qPrintable(pattern), qPrintable(saved.path()));
        return QString();
    }
    const QString target = QDir(resultsFolder()).filePath(fileName);
    // The two folders may be one and the same; removing the target would then delete the result
    // itself. A target that does not exist has an empty canonical path and so counts as different.
    // The removal is needed because QFile::copy() does not overwrite.
    if (QFileInfo(saved.filePath(fileName)).canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
        QFile::remove(target);
        if (!QFile::copy(saved.filePath(fileName), target))
            return QString();
    }
    return fileName;
}

// ------------------------------------------------------------ step nodes

QVariantMap PanelStation::step(const QString &type, const QVariantList &script, const QVariantMap &extra)
{
    // The extra entries are copied first, so the type and the script given as arguments win over
    // entries of the same name.
    QVariantMap node = extra;
    node.insert(QStringLiteral("type"), type);
    node.insert(QStringLiteral("script"), script);
    // The sequence check refuses a label step without a label.
    if (type == QLatin1String("labelPrint") && !node.contains(QStringLiteral("labelParameters")))
        node.insert(QStringLiteral("labelParameters"), QVariantMap { { QStringLiteral("width"), 100 } });
    return node;
}

QVariantMap PanelStation::started(int actionsNumber)
{
    return { { c_keyEventType, QStringLiteral("stepStarted") },
        { c_keyReturns, QVariantMap { { QStringLiteral("actionsNumber"), actionsNumber } } } };
}

QVariantMap PanelStation::stepReturn(const QVariantMap &returns, int delayMs)
{
    return { { c_keyEventType, QStringLiteral("stepReturn") }, { c_keyReturns, returns }, { c_keyDelayMs, delayMs } };
}

QVariantMap PanelStation::waitFor(const QString &code)
{
    // Unlike the entries of the other builders, this one has no event type: it only carries the
    // code to wait for.
    return { { QStringLiteral("waitFor"), code } };
}

QVariantMap PanelStation::finished(bool doneOk)
{
    return { { c_keyEventType, QStringLiteral("stepFinished") },
        { c_keyReturns, QVariantMap { { QStringLiteral("doneOk"), doneOk } } } };
}

QVariantMap PanelStation::actionStarted(const QString &actionId)
{
    return { { c_keyEventType, QStringLiteral("actionStarted") },
        { c_keyReturns,
            QVariantMap { { QStringLiteral("actionId"), actionId }, { QStringLiteral("toolsData"), QVariantMap() } } } };
}

// ------------------------------------------------------------------ run

bool PanelStation::launch(const QString &baseName, const QString &serial)
{
    // True means that the first step has received its start order, not merely that the launch was
    // accepted. A refusal and a missing answer both give false, each with its own warning.
    Application *app = application();
    if (!app)
        return false;
    // A launch is taken from the home screen, as the tiles page asks it.
    if (app->functionModeStack().isEmpty() && !app->setFunctionMode(DAppData::CeAfmWelcome))
        return false;
    // Both answers are watched from before the request, so that neither can be missed and a
    // refusal does not wait for the timeout.
    QSignalSpy valid(app->launchController(), &LaunchController::sigSequenceLaunchValid);
    QSignalSpy invalid(app->launchController(), &LaunchController::sigSequenceLaunchInvalid);
    // The time in milliseconds sets the source of this launch apart from that of earlier ones.
    m_lastLaunchSource = QStringLiteral("ui_operator:%1").arg(QDateTime::currentMSecsSinceEpoch());
    app->launchController()->requestSequenceLaunchByBaseName(baseName, serial, SequenceLaunchValidation::CeStart, m_lastLaunchSource,
        serial, -1);
    if (!StationTest::waitUntil([&] { return !valid.isEmpty() || !invalid.isEmpty(); })) {
        qWarning("PanelStation: no answer to the launch of %s", qPrintable(baseName));
        return false;
    }
    if (!invalid.isEmpty()) {
        qWarning("PanelStation: launch of %s refused: %s", qPrintable(baseName),
            qPrintable(invalid.first().at(1).value<SequenceLaunchValidation>().errorMessage()));
        return false;
    }
    // The run starts its first step by itself once the sequence is ready;
    // until then the current step is a placeholder of no plug-in.
    const auto stepRunning = [this] {
        // The records are searched by the current step's id, so a placeholder that no plug-in was
        // started for does not end the wait.
        const DGuiStep *current = currentStep();
        return current
            && !m_records->records(QUuid(current->getId()), QStringLiteral("Instruction"), QStringLiteral("startStep"))
                    .isEmpty();
    };
    if (!StationTest::waitUntil(stepRunning)) {
        // Listing all the records shows whether the start order went to another instance or
        // whether nothing arrived at all.
        QStringList received;
        for (const StationTest::SequencePluginRecords::Record &record : m_records->records())
            received.append(record.instanceId.toString() + QLatin1Char(' ') + record.type + QLatin1Char(' ')
                + record.name);
        const DGuiStep *current = currentStep();
        qWarning("PanelStation: the run's current step (%s) got no start order; the plug-ins received: %s",
            current ? qPrintable(current->getId()) : "none", qPrintable(received.join(QStringLiteral(", "))));
        return false;
    }
    return true;
}

DGuiStep *PanelStation::currentStep() const
{
    Sequencer *runner = sequencer();
    DGuiSequence *sequence = runner ? runner->currentSequence() : nullptr;
    // Null without an open run. The step changes as the run advances, so the waits ask again on
    // each poll and do not keep the pointer.
    return sequence ? sequence->getCurrentStep() : nullptr;
}

bool PanelStation::waitForStepRunning(const QString &stepId) const
{
    return StationTest::waitUntil([&] {
        // Both conditions are needed: a step can be current before its plug-in has the start
        // order, and the record alone does not say that the run is still at that step.
        const DGuiStep *current = currentStep();
        return current && current->getId() == stepId
            && !m_records->records(QUuid(stepId), QStringLiteral("Instruction"), QStringLiteral("startStep")).isEmpty();
    });
}

QStringList PanelStation::inputsSent(const QString &stepId) const
{
    // An empty stepId takes the inputs of all steps; otherwise the record's instance must be the
    // step. The values keep the order of the records.
    QStringList values;
    const QUuid instance(stepId);
    for (const StationTest::SequencePluginRecords::Record &record : m_records->records()) {
        if (record.type == QLatin1String("Command") && record.name == c_commandUserInput
            && (stepId.isEmpty() || record.instanceId == instance))
            values.append(record.data.value(c_commandUserInput).toString());
    }
    return values;
}

bool PanelStation::waitForInput(const QString &value, const QString &stepId, int timeoutMs) const
{
    // The whole record is searched, so a value sent before this call ends the wait at once. To
    // wait for a repeated value, compare the count from inputsSent() instead.
    return StationTest::waitUntil([&] { return inputsSent(stepId).contains(value); }, timeoutMs);
}

// ------------------------------------------------------------------ QML

QUrl PanelStation::testQml(const QString &fileName)
{
    return QUrl(QStringLiteral("qrc:/panelstests/") + fileName);
}

QQuickWindow *PanelStation::window() const
{
    return m_window.get();
}

void PanelStation::destroyPanel()
{
    // Deleted directly and not by deleteLater(), so that the old panel is gone before the next one
    // loads or the engine is destroyed.
    if (m_panel) {
        delete m_panel.data();
        // What the panel left for later deletion goes with it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QQuickItem *PanelStation::loadPanel(const QUrl &url, const QVariantMap &initialProperties, const QSize &size)
{
    // Only one panel lives at a time, and its errors are cleared with it. The window is kept from
    // one panel to the next and only resized. Null means that no item could be made, with the
    // reported reasons in m_qmlErrors.
    destroyPanel();
    m_qmlErrors.clear();
    if (!m_window) {
        m_window = std::make_unique<QQuickWindow>();
        m_window->setTitle(QStringLiteral("PanelStation"));
    }
    m_window->resize(size);

    QQmlComponent component(&engine(), url);
    // A component may load asynchronously. Without this wait it would not be ready yet and would
    // be taken for a failure with no errors.
    if (component.isLoading())
        StationTest::waitUntil([&] { return !component.isLoading(); });
    if (!component.isReady()) {
        for (const QQmlError &error : component.errors())
            m_qmlErrors.append(error.toString());
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(initialProperties, engine().rootContext());
    // Creation can report errors of its own, so the list is read again although the component was
    // ready.
    for (const QQmlError &error : component.errors())
        m_qmlErrors.append(error.toString());
    auto *root = qobject_cast<QQuickItem *>(object);
    // The QML root may be an object that is no item; it cannot be placed in the window, so it is
    // deleted here.
    if (!root) {
        delete object;
        return nullptr;
    }
    // Keeps the QML garbage collector from deleting the panel, which destroyPanel() deletes.
    QQmlEngine::setObjectOwnership(root, QQmlEngine::CppOwnership);
    // This sets the visual parent only, not the owner. It puts the panel into the window's scene,
    // which clickable() checks for.
    root->setParentItem(m_window->contentItem());
    // A size among the initial properties wins, each dimension by itself: a width of 300 with a
    // size of 800 by 600 gives a panel of 300 by 600.
    if (!initialProperties.contains(QStringLiteral("width")))
        root->setWidth(size.width());
    if (!initialProperties.contains(QStringLiteral("height")))
        root->setHeight(size.height());
    m_panel = root;

    m_window->show();
    m_window->requestActivate();
    // Items have active focus only in an active window, so typeText() depends on this wait. A
    // failure only warns, and the panel is returned all the same.
    if (!QTest::qWaitForWindowExposed(m_window.get()) || !QTest::qWaitForWindowActive(m_window.get()))
        qWarning("PanelStation: the panel's window was not shown");
    return root;
}

QQuickItem *PanelStation::item(const QString &objectName) const
{
    // The visual tree comes first because items made by views and repeaters hang there.
    // findChild() follows the object tree instead and reaches items that are not placed in the
    // scene.
    if (m_panel) {
        if (QQuickItem *found = StationTest::findVisualItem(m_panel, objectName))
            return found;
        if (auto *found = m_panel->findChild<QQuickItem *>(objectName))
            return found;
    }
    // Popups show in the window's overlay, outside the panel.
    return m_window ? StationTest::findVisualItem(m_window->contentItem(), objectName) : nullptr;
}

QObject *PanelStation::object(const QString &objectName) const
{
    if (QQuickItem *found = item(objectName))
        return found;
    // For objects that are not items, such as timers or popups, which the visual search cannot
    // find.
    if (m_panel) {
        if (QObject *found = m_panel->findChild<QObject *>(objectName))
            return found;
    }
    return m_window ? m_window->contentItem()->findChild<QObject *>(objectName) : nullptr;
}

// ---------------------------------------------------------------- input

QPoint PanelStation::centreOf(QQuickItem *item) const
{
    // Scene coordinates are those of the window, which the mouse functions expect. An item of 100
    // by 30 at (40, 20) gives (90, 35).
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

static bool clickable(QQuickItem *item, QQuickWindow *window)
{
    // The mouse event goes to a point of the window, so an item of another window would have its
    // coordinates applied to the wrong scene. An item hidden through its parent counts as hidden.
    // Whether the item is enabled or covered by another is not checked.
    if (!item || !window || item->window() != window || !item->isVisible()) {
        qWarning("PanelStation: %s cannot be clicked (missing, hidden or outside the window)",
            item ? qPrintable(item->objectName()) : "a null item");
        return false;
    }
    return true;
}

bool PanelStation::click(QQuickItem *item)
{
    if (!clickable(item, m_window.get()))
        return false;
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(item));
    return true;
}

bool PanelStation::doubleClick(QQuickItem *item)
{
    if (!clickable(item, m_window.get()))
        return false;
    QTest::mouseDClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(item));
    return true;
}

bool PanelStation::longPress(QQuickItem *item, int ms)
{
    if (!clickable(item, m_window.get()))
        return false;
    // Taken once, so that the release lands where the press was even if the item moves while it is
    // held.
    const QPoint point = centreOf(item);
    QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, point);
    // Holding is the gesture itself: the press-and-hold timers run meanwhile.
    QTest::qWait(ms);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, point);
    return true;
}

bool PanelStation::typeText(QQuickItem *item, const QString &text)
{
    if (!clickable(item, m_window.get()))
        return false;
    // Focus is given without a click, so nothing that reacts to a click is set off before the
    // typing.
    item->forceActiveFocus();
    if (!StationTest::waitUntil([item] { return item->hasActiveFocus(); }))
        return false;
    for (const QChar character : text) {
        // keyClick() with a char is meant for ASCII. Other characters travel as the text of an
        // unknown key: "a" (97) takes the first way, "é" (233) the second.
        if (character.unicode() < 128) {
            QTest::keyClick(m_window.get(), char(character.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(character), Qt::NoModifier);
        }
    }
    return true;
}

void PanelStation::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The key goes to the window, which passes it to the item with active focus; a test focuses
    // the right field first.
    if (m_window)
        QTest::keyClick(m_window.get(), key, modifiers);
}

void PanelStation::scanBarcode(const QString &text, bool carriageReturn)
{
    // Emits the application's own signal, so the text arrives without a scanner and without going
    // through the window's key events.
    if (Application *app = application())
        Q_EMIT app->sigTextSetByBarcode(text, carriageReturn);
}

void PanelStation::validateCommand()
{
    if (Application *app = application())
        Q_EMIT app->sigCmdCbValidate();
}

} // namespace PanelTest
