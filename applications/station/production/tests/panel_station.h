#pragma once

#include <sequence_plugin_records.h>

#include <station/shell/tests/application/application_station.h>

#include <QList>
#include <QMap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class Application;
class DGuiStep;
class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;
class Sequencer;

namespace PanelTest {

/*!
 * A whole station for the screen tests of the production panels: the real
 * Application over a temporary station, its real Sequencer, the sequence
 * test step plug-ins it loaded, users logged in with chosen rights,
 * sequence and results files in the station's folders, runs launched
 * through the application, and panels loaded from the program's QML
 * resources into a shown window, driven by mouse and key events.
 *
 * The application object is one per process: make one PanelStation per
 * test process (panels_add_case_test runs each case in a process of its
 * own). The test program links the program's resources ("qrc:/panels/…",
 * ":/fonts/", ":/default/…"); panels_add_case_test adds them.
 *
 * \code
 * PanelTest::PanelStation station;
 * QVERIFY(station.isValid());
 * QVERIFY(station.login(QStringLiteral("O")));
 * const QString sequence = station.writeSequence(QStringLiteral("J1"), QStringLiteral("door"),
 *     { PanelStation::step(QStringLiteral("userInput"), { PanelStation::started(),
 *                                                        PanelStation::stepReturn({ { "text", "ABC" } }) }) });
 * QVERIFY(station.launch(sequence, QStringLiteral("SN1")));
 * QQuickItem *panel = station.loadPanel(QUrl(QStringLiteral("qrc:/panels/UserInputPanel.qml")),
 *                                       { { "model", QVariant::fromValue(station.currentStep()) } });
 * station.typeText(station.item(QStringLiteral("inputField")), QStringLiteral("ABC"));
 * station.key(Qt::Key_Return);
 * QVERIFY(station.waitForInput(QStringLiteral("ABC")));
 * \endcode
 *
 * How a step's plug-in talks to the screens: each step node of a written
 * sequence carries a reply "script" that the test step plug-in plays when
 * the run starts the step (see tests/plugins/sequence_plugins). An entry
 * {"eventType": "stepReturn", "returns": map} makes the running step emit
 * sigStepReturn(map) and keep it as lastStepReturn: that is what the input
 * panels read. started(), stepReturn(), waitFor() and finished() make the
 * usual entries. What a panel sends with DGuiStep::setInput(value) reaches
 * the plug-in as the Command "userInput" {"stepId", "actionId", "userInput":
 * value}; inputsSent() and waitForInput() read it from the records.
 */
class PanelStation
{
public:
    PanelStation();
    //! The station made with \a options (ApplicationStation::Options).
    explicit PanelStation(const ApplicationTest::ApplicationStation::Options &options);
    ~PanelStation();
    PanelStation(const PanelStation &) = delete;
    PanelStation &operator=(const PanelStation &) = delete;

    //! Whether the station, the application, its sequencer and the step plug-ins are all there.
    bool isValid() const { return m_valid; }
    Application *application() const;
    //! The application's own sequencer, the "sequencer" context object of its engine.
    Sequencer *sequencer() const;
    QQmlApplicationEngine &engine() const;
    ApplicationTest::ApplicationStation &station() const { return *m_station; }
    //! What the step plug-ins received since the station was made.
    StationTest::SequencePluginRecords &records() const { return *m_records; }

    // Users -----------------------------------------------------------------

    /*!
     * Logs in a user holding exactly the rights letters \a rights ("O",
     * "OS", "OE", …), made the first time those rights are asked for; false
     * when the access control refused the user or the login.
     */
    bool login(const QString &rights);
    void logout();
    //! The badge number of the user holding \a rights (made by login()).
    static QString userNumber(const QString &rights);

    // Files -----------------------------------------------------------------

    /*!
     * Writes the sequence archive "<sequenceId>_1_<name>_<status>.seq" into
     * the application's sequences folder, with \a steps in a chain (as
     * SequencerBench::linearSequence makes them, without tools) and \a files
     * (archive entry name → content) beside "sequence.json"; then has the
     * sequencer list the folder. A step without "id" gets a fresh UUID, so
     * that its id is also the id of its plug-in instance in records(). The
     * base name, empty on failure.
     */
    QString writeSequence(const QString &sequenceId, const QString &name, const QList<QVariantMap> &steps,
                          const QString &status = QStringLiteral("V"), const QMap<QString, QByteArray> &files = {});
    //! The step ids of the last sequence written, in their order.
    QStringList lastStepIds() const { return m_lastStepIds; }
    /*!
     * An empty results file "<serial>_<sequenceId>_<version>_<name>_<status>.sqlite"
     * in the configured results databases folder, the folder the sequencer's
     * results list reads; its path, empty on failure.
     */
    QString writeResultsFile(const QString &serial, const QString &sequenceId, int version, const QString &name,
                             const QString &status) const;
    /*!
     * Runs \a baseName for \a serial to its end, as launch() starts it
     * (its steps must end by themselves: started(), then finished()); a
     * failed run gets an empty comment, as the NOK popup gives it. Then puts
     * the results file the run saved into the results databases
     * folder, as the share gives a finished run back: a file that
     * Sequencer::loadSequenceToRework() and the rework screens load. Its
     * file name ("<serial>_<id>_<version>_<name>_<status>.sqlite"), empty on
     * failure. The sequencer's results lists are not read again.
     */
    QString writeFinishedRun(const QString &baseName, const QString &serial);
    //! The configured sequences and results databases folders.
    QString sequencesFolder() const;
    QString resultsFolder() const;

    // Step nodes and their reply script ------------------------------------

    //! A step node of \a type replaying \a script; \a extra adds keys to the node ("id", "label", "actions", …).
    static QVariantMap step(const QString &type, const QVariantList &script, const QVariantMap &extra = {});
    //! "stepStarted" with \a actionsNumber actions: the step's start is confirmed.
    static QVariantMap started(int actionsNumber = 0);
    //! "stepReturn" \a returns after \a delayMs: the running step emits sigStepReturn(returns).
    static QVariantMap stepReturn(const QVariantMap &returns, int delayMs = 0);
    //! Waits until the step's plug-in received the command \a code ("userInput", "skipStep", …).
    static QVariantMap waitFor(const QString &code);
    //! "stepFinished" {"doneOk": \a doneOk}: the step ends and the run walks on.
    static QVariantMap finished(bool doneOk = true);
    //! "actionStarted" of the action \a actionId: it becomes the step's current action.
    static QVariantMap actionStarted(const QString &actionId);

    // A run -----------------------------------------------------------------

    /*!
     * Asks the application for a run of \a baseName for \a serial (mode
     * start, source "ui_operator:<n>"), as the selection panel does, from
     * the home mode; true once the launch was accepted and the run's first
     * step received its start order.
     */
    bool launch(const QString &baseName, const QString &serial);
    //! The source of the last launch request.
    QString lastLaunchSource() const { return m_lastLaunchSource; }
    //! The current step of the current run; null when none.
    DGuiStep *currentStep() const;
    //! Waits until the current step is the one of \a stepId and its plug-in received its start order.
    bool waitForStepRunning(const QString &stepId) const;
    //! The "userInput" values that setInput() sent to the plug-in of \a stepId (empty: any step), in order.
    QStringList inputsSent(const QString &stepId = QString()) const;
    //! Waits until setInput(\a value) reached a step plug-in (of \a stepId when given).
    bool waitForInput(const QString &value, const QString &stepId = QString(),
                      int timeoutMs = StationTest::c_eventuallyMs) const;

    // QML -------------------------------------------------------------------

    /*!
     * Creates the component \a url in the application's engine (its context
     * objects are the application's) with \a initialProperties, inside a
     * shown window of \a size, and waits until the window is exposed; the
     * root item, null when the component did not load (see qmlErrors()).
     * A panel loaded before is destroyed first.
     */
    QQuickItem *loadPanel(const QUrl &url, const QVariantMap &initialProperties = {},
                          const QSize &size = QSize(1280, 800));
    QQuickItem *panel() const { return m_panel; }
    QQuickWindow *window() const;
    //! A test QML file of the fixture's folder ("qrc:/panelstests/<fileName>").
    static QUrl testQml(const QString &fileName);
    /*!
     * The item named \a objectName below the panel (or the window's content
     * when no panel is loaded): visual descendants first, then QObject
     * children (a Popup's content, a Loader's item); null when none.
     */
    QQuickItem *item(const QString &objectName) const;
    //! The same, for any object (a Popup, a Timer, …).
    QObject *object(const QString &objectName) const;
    //! The QML errors and warnings since the last loadPanel() began.
    QStringList qmlErrors() const { return m_qmlErrors; }

    // Input -----------------------------------------------------------------

    //! A left click at the centre of \a item; false when it is null, hidden or not in the window.
    bool click(QQuickItem *item);
    bool doubleClick(QQuickItem *item);
    //! Press, hold \a ms milliseconds on the event loop, release.
    bool longPress(QQuickItem *item, int ms = 1200);
    //! Gives \a item the active focus and types \a text on the window.
    bool typeText(QQuickItem *item, const QString &text);
    //! Presses and releases \a key on the window, to the item holding the focus.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    /*!
     * A text read by the barcode reader, as the application hands it to the
     * screens: its signal sigTextSetByBarcode(\a text, \a carriageReturn).
     */
    void scanBarcode(const QString &text, bool carriageReturn = true);
    //! The validate command of a barcode or a button: the application's sigCmdCbValidate().
    void validateCommand();

private:
    bool loadStepPlugins();
    bool ensureUser(const QString &rights);
    QPoint centreOf(QQuickItem *item) const;
    void destroyPanel();

    std::unique_ptr<ApplicationTest::ApplicationStation> m_station;
    std::unique_ptr<StationTest::SequencePluginRecords> m_records;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_panel;
    QStringList m_userRights;
    QStringList m_lastStepIds;
    QStringList m_qmlErrors;
    QString m_lastLaunchSource;
    bool m_valid = false;
};

} // namespace PanelTest
