// Every screen of the station as a person sees it: the built program on a
// virtual screen of 1920 × 1080, driven through its window by object
// names, logged in with each built-in group's rights, walked through every
// page, tab and popup reachable from the main window, in English and in
// French. Each view is saved as a PNG (index.html beside them) and checked:
// no texts over each other, no text cut or shortened, no empty view, no
// identifier instead of words, and a way back from everywhere.
#include "modbus_clients.h"
#include "process_station.h"
#include <controller_simulation/quendo_controller.h>
#include "quendo_station_files.h"
#include "screen_walker.h"
#include "station_operator.h"
#include <station/shell/tests/process/x_server.h>

#include <comm/d_password_crypto.h>
#include <test_support/cups/cups_server.h>
#include <test_support/test_slowdown.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

#include <pwd.h>
#include <unistd.h>

using InfoServerTest::LibmodbusClient;
using InfoServerTest::ModbusAnswer;
using StationTest::ProcessStation;
using ControllerSimulation::QuendoController;
using StationTest::ScreenWalker;
using StationTest::WindowDriver;
using StationTest::XServer;
using StationTest::waitUntil;
namespace QuendoStation = StationTest::QuendoStation;

namespace {

const QString c_sequenceId = QStringLiteral("DEMO1");
//! A sequence of one label, printed on the office printer, whose queue never prints.
const QString c_labelSequenceId = QStringLiteral("LBL1");
//! How long, at least, the operator sees the verdict of an OK run before the menu comes back.
constexpr qint64 c_verdictMs = 2000;

//! The label step's name, as the integrator of a station in \a language writes it.
QString labelStepName(const QString &language)
{
    return language == QLatin1String("fr_FR") ? QStringLiteral("Étiquette") : QStringLiteral("Label");
}

//! A user of each built-in group of the station, by the rights the group holds.
using Person = StationTest::StationUser;

const QList<Person> c_people {
    { QStringLiteral("Oscar"), QStringLiteral("201"), QStringLiteral("O") },
    { QStringLiteral("Erin"), QStringLiteral("202"), QStringLiteral("ORSNZQ") },
    { QStringLiteral("Chloe"), QStringLiteral("203"), QStringLiteral("ORTQ") },
    { QStringLiteral("Mario"), QStringLiteral("204"), QStringLiteral("RMTQ") },
    { QStringLiteral("Meta"), QStringLiteral("205"), QStringLiteral("ORMJWSNZTQ") },
    // A name as long as people's often are: it is the author of what she saves.
    { QStringLiteral("Ada Lovelace"), QStringLiteral("206"), QStringLiteral("F") },
};

//! The people as the access control stores them; their groups are the built-in ones, found by their rights.
QJsonObject peopleUsers()
{
    return StationTest::accessUsers(c_people);
}

const QStringList c_configurationTabs { QStringLiteral("general"), QStringLiteral("networks"),
    QStringLiteral("workplace"), QStringLiteral("directories"), QStringLiteral("users"), QStringLiteral("userGroups"),
    QStringLiteral("regionalSettings"), QStringLiteral("reportTemplates"), QStringLiteral("printer"),
    QStringLiteral("barcode"), QStringLiteral("comments"), QStringLiteral("sequence"), QStringLiteral("services"),
    QStringLiteral("communication") };

const QStringList c_tiles { QStringLiteral("profile"), QStringLiteral("editor"), QStringLiteral("import"),
    QStringLiteral("export"), QStringLiteral("production"), QStringLiteral("sequenceRework"),
    QStringLiteral("viewReport"), QStringLiteral("maintenance"), QStringLiteral("clone") };

/*!
 * One walk of the station in one language: its program, its controller,
 * the walker that keeps what it saw, and the steps that go from view to
 * view as a person does.
 */
class Walk
{
public:
    /*!
     * A production station; a station that only edits sequences for others
     * (its profiles); or a station at its first start, with no name, no
     * element, no sequence and no result yet.
     */
    enum class Station { Production, EditorOnly, Fresh };

    Walk(const QString &language, const QString &folder, const QString &display, Station station = Station::Production)
        : m_program(StationTest::buildPath(QStringLiteral(STATIONAPP_FILE)))
        , m_language(language)
        , m_folder(folder)
        , m_display(display)
        , m_station(station)
    {
        m_program.keepOutputOnFailure(language);
    }

    bool prepare()
    {
        ProcessStation::Setup setup;
        setup.language = m_language;
        setup.users = peopleUsers();
        setup.shippedData = true;
        setup.editorOnly = m_station == Station::EditorOnly;
        if (m_station != Station::Fresh) {
            m_controller.setPreset(1, 10.0, 0);
            m_controller.setPreset(2, 12.0, 0);
            if (!m_controller.start())
                return false;
            m_controllerPort = m_controller.port();
            setup.name = QStringLiteral("ST-01");
            setup.chainIds = { m_chainIds };
            setup.chains = { QuendoStation::chain(m_controllerPort, QuendoController::deviceConfiguration(), m_language) };
        }
        if (m_station == Station::Production) {
            // The API serves mutual TLS on the plant's material, which its page tells of.
            if (!m_tlsMaterial.isValid())
                return false;
            setup.apiServer = { { QStringLiteral("tlsMode"), 2 },
                { QStringLiteral("p12FilePath"), m_tlsMaterial.server().p12Path },
                { QStringLiteral("p12Password"), DPasswordCrypto::encrypt(StationTest::TestCertificates::containerPassword()) } };
            if (startPrintServer()) {
                setup.labelsIntoFile = false;
                setup.configurationSections.insert(QStringLiteral("printers"), printers());
            }
        }
        if (m_station == Station::Fresh) {
            // A server package named that is not there: the API serves nothing, and says why.
            setup.apiServer = { { QStringLiteral("tlsMode"), 2 }, { QStringLiteral("p12FilePath"), QStringLiteral("missing.p12") },
                { QStringLiteral("p12Password"), DPasswordCrypto::encrypt(StationTest::TestCertificates::containerPassword()) } };
        }
        if (!m_program.prepare(setup))
            return false;
        m_program.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_program.setEnvironment(QStringLiteral("DISPLAY"), m_display);
        if (m_printServer)
            m_program.setEnvironment(QStringLiteral("CUPS_SERVER"), m_printServer->serverAddress());
        if (m_station == Station::Fresh)
            return true;
        if (m_station == Station::EditorOnly && !trustAnotherStation())
            return false;
        // The run's report is the one the station ships, as a person's station prints it.
        StationTest::setReportTemplateSource(QDir::cleanPath(StationTest::sourcePath(QStringLiteral(
            STATION_TEST_SOURCE_FOLDER "/../../platform/report_engine/templates/default_report.lrxml"))));
        if (saveSequence().isEmpty())
            return false;
        return !m_printServer
            || !QuendoStation::saveLabelSequence(m_program.sequencesPath(), m_program.templatesPath(), c_labelSequenceId,
                    QStringLiteral("Bracket label"), labelStepName(m_language), QStringLiteral("Office"))
                    .isEmpty();
    }

    //! Whether the walk has a print server of its own, and its printers.
    bool printing() const { return m_printServer != nullptr; }

    bool start()
    {
        if (!m_program.start())
            return false;
        m_walker = std::make_unique<ScreenWalker>(m_program.window(), m_folder);
        return true;
    }

    ScreenWalker &walker() { return *m_walker; }
    ProcessStation &program() { return m_program; }
    WindowDriver &window() { return m_program.window(); }

    // -- Steps of a person at the screen ------------------------------------

    bool shown(const QString &name, const QString &under = QString()) { return m_operator.shown(name, under); }
    bool shownAndEnabled(const QString &name, const QString &under = QString())
    {
        return m_operator.shownAndEnabled(name, under);
    }
    bool opened(const QString &popup) { return m_operator.opened(popup); }
    bool popupShown(const QString &popup) { return m_operator.popupShown(popup); }
    bool waitOpened(const QString &popup, bool open = true) { return m_operator.waitOpened(popup, open); }

    //! Clicks \a name, a fault of \a view when it is not there.
    bool press(const QString &view, const QString &name, const QString &under = QString())
    {
        if (window().click(name, under))
            return true;
        m_walker->fault(view, QStringLiteral("no \"%1\" to press: %2").arg(name, window().lastError()));
        return false;
    }

    /*!
     * Leaves \a view by its control \a control (Escape when empty) and
     * waits until \a backOn shows: a dead end otherwise.
     */
    bool back(const QString &view, const QString &control, const std::function<bool()> &backOn,
        const QString &under = QString())
    {
        if (control.isEmpty()) {
            window().key(QStringLiteral("Escape"));
        } else if (!shownAndEnabled(control, under)) {
            m_walker->fault(view, QStringLiteral("dead end: no enabled \"%1\" leads back").arg(control));
            return false;
        } else {
            window().click(control, under);
        }
        if (waitUntil(backOn, 5000))
            return true;
        m_walker->fault(view,
            QStringLiteral("dead end: %1 does not lead back")
                .arg(control.isEmpty() ? QStringLiteral("Escape") : QStringLiteral("\"%1\"").arg(control)));
        return false;
    }

    bool onMenu() { return m_operator.onMenu(); }

    //! Follows the changes of \a property of the item \a name from now on; the watch's number, -1 when refused.
    int watch(const QString &name, const QString &property)
    {
        const QJsonObject answer = window().ask({ { QStringLiteral("op"), QStringLiteral("watch") },
            { QStringLiteral("name"), name }, { QStringLiteral("property"), property } });
        return answer.value(QStringLiteral("ok")).toBool() ? answer.value(QStringLiteral("watch")).toInt() : -1;
    }

    //! The values the watched property took since the watch began, and ends the watch.
    QVariantList watched(int watchNumber)
    {
        QVariantList values;
        const QJsonObject answer = window().ask(
            { { QStringLiteral("op"), QStringLiteral("changes") }, { QStringLiteral("watch"), watchNumber } });
        for (const QJsonValue &change : answer.value(QStringLiteral("changes")).toArray())
            values.append(change.toObject().value(QStringLiteral("value")).toVariant());
        window().ask({ { QStringLiteral("op"), QStringLiteral("unwatch") }, { QStringLiteral("watch"), watchNumber } });
        return values;
    }

    //! Whether a seen text of the item \a name (in its path) is shown whole, nothing of it clipped.
    bool shownWhole(const QString &name)
    {
        for (const StationTest::ScreenText &text : m_walker->survey().seenTexts()) {
            if (text.path.split(QLatin1Char('/')).contains(name) && !text.plainText().isEmpty())
                return text.visiblePart() == text.rect;
        }
        return false;
    }
    bool logIn(const Person &person) { return m_operator.logIn(person.number, person.name); }

    // -- The walk ------------------------------------------------------------

    void walkLogin()
    {
        waitOpened(QStringLiteral("loginPopup"));
        // The product's logo covers the panel for a moment when it first opens.
        window().waitForProperty(QStringLiteral("logoCover"), QStringLiteral("SelectUser"), QStringLiteral("visible"), false);
        m_walker->look(QStringLiteral("login"), QStringLiteral("SelectUser"));
        // A number nobody has: the panel says so, beside the field and the buttons.
        if (window().type(QStringLiteral("userField"), QStringLiteral("SelectUser"), QStringLiteral("999"))
            && window().key(QStringLiteral("Return"))
            && window().waitForProperty(QStringLiteral("loginErrorText"), QString(), QStringLiteral("visible"), true))
            m_walker->look(QStringLiteral("login unknown user"), QStringLiteral("SelectUser"));
        else
            m_walker->fault(QStringLiteral("login unknown user"), QStringLiteral("no message for an unknown user"));
    }

    //! The menu of \a person, every tile panel it opens and the pages it reaches.
    void walkAs(const Person &person, bool deep)
    {
        const QString who = person.name;
        if (!logIn(person)) {
            m_walker->fault(QStringLiteral("login ") + who, QStringLiteral("cannot log in: ") + window().lastError());
            return;
        }
        waitUntil([&] { return onMenu(); });
        m_walker->look(QStringLiteral("menu ") + who, QStringLiteral("MainPage"));
        for (const QString &tile : c_tiles) {
            const QString name = QStringLiteral("tile_") + tile;
            if (!shownAndEnabled(name, QStringLiteral("MainPage")))
                continue;
            if (tile == QLatin1String("maintenance")) {
                walkMaintenance(who);
                continue;
            }
            walkTilePanel(tile, QStringLiteral("%1 panel %2").arg(tile, who));
        }
        if (shownAndEnabled(QStringLiteral("configButton")))
            walkConfiguration(who, deep);
        if (!deep)
            return;
        walkHeader(who);
        walkProduction(who);
        walkRework(who);
        walkLabelRun(who);
        walkResults(who);
        walkSequenceEditor(who);
        walkControllerAway(who);
    }

    //! The panel of the menu's \a tile, left by the close button in its corner.
    void walkTilePanel(const QString &tile, const QString &view)
    {
        window().click(QStringLiteral("tile_") + tile, QStringLiteral("MainPage"));
        if (!waitOpened(QStringLiteral("tilePopup"))) {
            m_walker->fault(view, QStringLiteral("the tile opens no panel"));
            return;
        }
        m_walker->look(view, QStringLiteral("tilePanelLoader"));
        if (!back(view, QStringLiteral("closeButton"), [&] { return onMenu(); }, QStringLiteral("tilePanelLoader")))
            back(view, QString(), [&] { return onMenu(); });
    }

    // -- Deeper, once ------------------------------------------------------

    //! The header's popups: the login panel of a logged-in user, the power choice.
    void walkHeader(const QString &who)
    {
        window().click(QStringLiteral("userButton"));
        if (waitOpened(QStringLiteral("loginPopup"))) {
            m_walker->look(QStringLiteral("login while logged in ") + who, QStringLiteral("SelectUser"));
            back(QStringLiteral("login while logged in ") + who, QString(), [&] { return onMenu(); });
        }
        const QString power = QStringLiteral("power choice ") + who;
        if (!press(power, QStringLiteral("powerButton")))
            return;
        if (!waitOpened(QStringLiteral("powerPopup"))) {
            m_walker->fault(power, QStringLiteral("the power button opens no choice"));
            return;
        }
        m_walker->look(power, QStringLiteral("powerPopupContent"));
        // The last choice is the one that keeps the station running.
        const QRect popup = m_walker->itemRect(QStringLiteral("buttonsRow"), QStringLiteral("powerPopupContent"));
        back(power, QString(), [&] { return !opened(QStringLiteral("powerPopup")); });
        Q_UNUSED(popup)
    }

    //! Waits until the screwdriver is free on \a program, then tightens with \a ok.
    bool tighten(int program, bool ok)
    {
        int next = -1;
        if (!waitUntil([&] { return (next = m_controller.readyToTighten(m_requestsSeen, program)) >= 0; }))
            return false;
        m_requestsSeen = next;
        return m_controller.tighten({ ok ? 10.1 : 7.2, ok ? 181 : 95, ok, 0 }) > 0;
    }

    //! Chooses the demo sequence on the production tile and scans \a serial: the run starts.
    bool launch(const QString &view, const QString &serial)
    {
        if (!m_operator.chooseSequence(c_sequenceId)) {
            m_walker->look(view + QStringLiteral(" no sequence choice"));
            m_walker->fault(view, QStringLiteral("the demo sequence cannot be chosen: ") + m_operator.lastError());
            return false;
        }
        m_requestsSeen = m_controller.peer().requests().size();
        if (!m_operator.startRun(serial)) {
            m_walker->fault(view, QStringLiteral("the run does not start: ") + m_operator.lastError());
            return false;
        }
        return true;
    }

    //! The notice of the station's global notifier, when one shows (empty otherwise).
    QString notice()
    {
        if (!window().property(QStringLiteral("globalNotifier"), QString(), QStringLiteral("isOpen")).toBool())
            return QString();
        return window().property(QStringLiteral("globalNotifier"), QString(), QStringLiteral("kind")).toString();
    }

    /*!
     * Waits until the run's end shows its verdict of \a kind, then how long
     * it stays in sight. \a sinceEnd started before the operator's last
     * action of the run: the verdict cannot have shown before it, whereas
     * the walk, slowed down, may see it only well after it came. So the
     * verdict is too short only when it is gone before c_verdictMs have
     * passed since that action.
     */
    void verdict(const QString &view, const QString &kind, const QElapsedTimer &sinceEnd)
    {
        if (!waitUntil([&] { return notice() == kind; })) {
            m_walker->fault(view, QStringLiteral("the run's verdict is not shown"));
            return;
        }
        m_walker->look(view);
        waitUntil([&] { return notice().isEmpty(); }, 30000);
        if (sinceEnd.elapsed() < c_verdictMs)
            m_walker->fault(view, QStringLiteral("the verdict is gone %1 ms after the run's end").arg(sinceEnd.elapsed()));
    }

    //! The last run's verdict on the menu the operator came back to, as the view \a view.
    void verdictOnTheMenu(const QString &view)
    {
        if (waitUntil([&] { return onMenu() && shown(QStringLiteral("tilesRunVerdict")); }))
            m_walker->look(view, QStringLiteral("tilesRunVerdict"));
        else
            m_walker->fault(view, QStringLiteral("the last run's verdict is not on the menu"));
    }

    void walkProduction(const QString &who)
    {
        const QString view = QStringLiteral("production ") + who;
        window().click(QStringLiteral("tile_production"), QStringLiteral("MainPage"));
        if (waitOpened(QStringLiteral("tilePopup"))) {
            window().type(QStringLiteral("sequenceField"), QStringLiteral("SelectSequencePanel"), c_sequenceId);
            window().key(QStringLiteral("Return"));
            window().waitForProperty(QStringLiteral("serialField"), QStringLiteral("SelectSequencePanel"),
                QStringLiteral("activeFocus"), true);
            m_walker->look(view + QStringLiteral(" sequence chosen"), QStringLiteral("tilePanelLoader"));
            back(view + QStringLiteral(" sequence chosen"), QString(), [&] { return onMenu(); });
        }

        // An OK run: two screws, the frame number, the verdict.
        if (!launch(view, QStringLiteral("BR-0001")))
            return;
        if (!tighten(1, true)) {
            m_walker->fault(view, QStringLiteral("the screwdriver is never freed"));
            return;
        }
        m_walker->look(view + QStringLiteral(" tightening"), QStringLiteral("ProductionPage"));
        if (press(view + QStringLiteral(" tightening"), QStringLiteral("skipButton"), QStringLiteral("ProdTileInfos"))
            && waitOpened(QStringLiteral("productionPagePopup"))) {
            m_walker->look(view + QStringLiteral(" skip choice"), QStringLiteral("SelectSkipPannel"));
            back(view + QStringLiteral(" skip choice"), QStringLiteral("cancelButton"),
                [&] { return !opened(QStringLiteral("productionPagePopup")); });
        }
        tighten(2, true);
        if (!waitUntil([&] { return shown(QStringLiteral("userInputField")); })) {
            m_walker->fault(view, QStringLiteral("the input step does not come"));
            return;
        }
        m_walker->look(view + QStringLiteral(" input"), QStringLiteral("ProductionPage"));
        window().type(QStringLiteral("userInputField"), QString(), QStringLiteral("F-1234"));
        QElapsedTimer sinceEnd;
        sinceEnd.start();
        // The run page leaves at once: a page sliding out showed the window's black meanwhile.
        const int stackMoves = watch(QStringLiteral("pageStack"), QStringLiteral("busy"));
        window().key(QStringLiteral("Return"));
        verdict(view + QStringLiteral(" verdict OK"), QStringLiteral("success"), sinceEnd);
        waitUntil([&] { return onMenu(); });
        if (stackMoves >= 0 && watched(stackMoves).contains(QVariant(true)))
            m_walker->fault(view + QStringLiteral(" verdict OK"), QStringLiteral("the run page slides out: the screen is black on its way"));
        verdictOnTheMenu(view + QStringLiteral(" verdict OK on the menu"));
        walkProductionChoice(view + QStringLiteral(" choice after the OK run"));

        // A NOK run: the failed screw holds the step (the notice says what
        // to do), the operator skips it with a comment, the run ends NOK and
        // asks for the operator's comment.
        if (!launch(view, QStringLiteral("BR-0002")))
            return;
        tighten(1, false);
        if (!waitUntil([&] { return shown(QStringLiteral("prodFailureNotice")); })) {
            m_walker->look(view + QStringLiteral(" screw failed"), QStringLiteral("ProductionPage"));
            m_walker->fault(view + QStringLiteral(" screw failed"), QStringLiteral("nothing says what to do"));
        } else {
            m_walker->look(view + QStringLiteral(" screw failed"), QStringLiteral("ProductionPage"));
        }
        if (!press(view + QStringLiteral(" screw failed"), QStringLiteral("skipButton"), QStringLiteral("ProdTileInfos"))
            || !waitOpened(QStringLiteral("productionPagePopup"))) {
            back(view + QStringLiteral(" screw failed"), QStringLiteral("exitButton"), [&] { return onMenu(); });
            return;
        }
        window().type(QStringLiteral("comboBoxText"), QStringLiteral("skipCommentComboBox"), QStringLiteral("Thread stripped"));
        m_walker->look(view + QStringLiteral(" skip of the failed screw"), QStringLiteral("SelectSkipPannel"));
        press(view + QStringLiteral(" skip of the failed screw"), QStringLiteral("skipButton"), QStringLiteral("SelectSkipPannel"));
        tighten(2, true);
        // A slow station shows the field a moment before its step takes
        // input, and what was typed then is lost: the operator types again.
        const auto endOfRunAsked = [&] { return opened(QStringLiteral("productionPagePopup")); };
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!waitUntil([&] { return shown(QStringLiteral("userInputField")) || endOfRunAsked(); }) || endOfRunAsked())
                break;
            window().type(QStringLiteral("userInputField"), QString(), QStringLiteral("F-1235"));
            window().key(QStringLiteral("Return"));
            if (waitUntil(endOfRunAsked, 5000 * StationTest::slowdown()))
                break;
        }
        if (!waitOpened(QStringLiteral("productionPagePopup"))
            || !waitUntil([&] { return shown(QStringLiteral("NokCommentPannel")); })) {
            m_walker->look(view + QStringLiteral(" verdict NOK"), QStringLiteral("stepLoader"));
            m_walker->fault(view + QStringLiteral(" verdict NOK"), QStringLiteral("no comment is asked for the NOK run"));
            // The operator leaves the run, so that the walk goes on.
            back(view + QStringLiteral(" verdict NOK"), QStringLiteral("exitButton"), [&] { return onMenu(); });
            return;
        }
        m_walker->look(view + QStringLiteral(" NOK comment"), QStringLiteral("NokCommentPannel"));
        window().type(QStringLiteral("nokCommentField"), QString(), QStringLiteral("Screw 1 stripped"));
        back(view + QStringLiteral(" NOK comment"), QStringLiteral("continueButton"), [&] { return onMenu(); });
        verdictOnTheMenu(view + QStringLiteral(" verdict NOK on the menu"));
    }

    //! The production tile after a run: the run's verdict heads the choice of the next one.
    void walkProductionChoice(const QString &view)
    {
        if (!opened(QStringLiteral("tilePopup")))
            window().click(QStringLiteral("tile_production"), QStringLiteral("MainPage"));
        if (!waitOpened(QStringLiteral("tilePopup"))) {
            m_walker->fault(view, QStringLiteral("the tile opens no panel"));
            return;
        }
        const bool told = waitUntil([&] { return shown(QStringLiteral("selectionRunVerdict"), QStringLiteral("tilePanelLoader")); }, 5000);
        m_walker->look(view, QStringLiteral("tilePanelLoader"));
        if (!told)
            m_walker->fault(view, QStringLiteral("the last run's verdict is not on the production choice"));
        back(view, QStringLiteral("closeButton"), [&] { return onMenu(); }, QStringLiteral("tilePanelLoader"));
    }

    /*!
     * A run that prints a label on the office printer, whose device never
     * answers: the label waits there, the panel tells so and offers to print
     * again or to wait, and the operator prints it again, then skips the
     * step with a comment.
     */
    void walkLabelRun(const QString &who)
    {
        if (!printing())
            return;
        const QString view = QStringLiteral("label ") + who;
        if (!m_operator.chooseSequence(c_labelSequenceId) || !m_operator.startRun(QStringLiteral("BR-0003"))) {
            m_walker->fault(view, QStringLiteral("the label run does not start: ") + m_operator.lastError());
            back(view, QString(), [&] { return onMenu(); });
            return;
        }
        const auto waiting = [&] { return shown(QStringLiteral("labelPrintChoices")); };
        if (!waitUntil(waiting, 30000)) {
            m_walker->look(view + QStringLiteral(" printing"), QStringLiteral("stepLoader"));
            m_walker->fault(view, QStringLiteral("nothing says that the label waits at its printer"));
        } else {
            m_walker->look(view + QStringLiteral(" waiting"), QStringLiteral("stepLoader"));
            // Printed again, it waits again.
            if (press(view + QStringLiteral(" waiting"), QStringLiteral("labelPrintAgainButton"))
                && !(waitUntil([&] { return !waiting(); }, 10000) && waitUntil(waiting, 30000)))
                m_walker->fault(view + QStringLiteral(" waiting"), QStringLiteral("the label printed again is not followed"));
        }
        // The label is given up: the step is skipped with a reason.
        if (!press(view, QStringLiteral("skipButton"), QStringLiteral("ProdTileInfos"))
            || !waitOpened(QStringLiteral("productionPagePopup"))) {
            back(view, QStringLiteral("exitButton"), [&] { return onMenu(); });
            return;
        }
        window().type(QStringLiteral("comboBoxText"), QStringLiteral("skipCommentComboBox"), QStringLiteral("Printer jammed"));
        m_walker->look(view + QStringLiteral(" skip"), QStringLiteral("SelectSkipPannel"));
        press(view + QStringLiteral(" skip"), QStringLiteral("skipButton"), QStringLiteral("SelectSkipPannel"));
        // A run with a skipped step may ask for a comment before the menu.
        waitUntil([&] { return onMenu() || shown(QStringLiteral("NokCommentPannel")); }, 15000);
        if (shown(QStringLiteral("NokCommentPannel"))) {
            m_walker->look(view + QStringLiteral(" comment"), QStringLiteral("NokCommentPannel"));
            window().type(QStringLiteral("nokCommentField"), QString(), QStringLiteral("Label printed by hand"));
            back(view + QStringLiteral(" comment"), QStringLiteral("continueButton"), [&] { return onMenu(); });
        }
        verdictOnTheMenu(view + QStringLiteral(" verdict on the menu"));
    }

    void walkRework(const QString &who)
    {
        const QString view = QStringLiteral("rework ") + who;
        window().click(QStringLiteral("tile_sequenceRework"), QStringLiteral("MainPage"));
        if (!waitOpened(QStringLiteral("tilePopup")))
            return;
        const QString panel = QStringLiteral("SelectSequenceReworkPanel");
        const auto state = [&](const QString &wanted) {
            return window().waitForProperty(QStringLiteral("reworkBackend"), QString(), QStringLiteral("guiState"), wanted);
        };
        if (!state(QStringLiteral("SequenceSelection"))) {
            m_walker->fault(view, QStringLiteral("no sequence to choose: ") + window().lastError());
            return;
        }
        m_walker->look(view + QStringLiteral(" sequence"), QStringLiteral("tilePanelLoader"));
        // A person picks the line, then goes on.
        if (m_walker->clickText(c_sequenceId, m_walker->itemRect(QStringLiteral("sequenceList"), panel)))
            press(view, QStringLiteral("validateButton"), panel);
        if (!state(QStringLiteral("ResultsSelection"))) {
            m_walker->fault(view, QStringLiteral("the sequence cannot be chosen: ") + window().lastError());
            back(view, QString(), [&] { return onMenu(); });
            return;
        }
        m_walker->look(view + QStringLiteral(" results"), QStringLiteral("tilePanelLoader"));
        // The NOK run of the production walk, on the panel's list (the menu's
        // verdict behind the panel names it too).
        bool picked = false;
        const QRect results = m_walker->itemRect(QStringLiteral("resultsList"), panel);
        for (const StationTest::ScreenText &text : m_walker->survey().seenTexts()) {
            if (text.plainText().contains(QLatin1String("BR-0002")) && results.contains(text.visiblePart().center())) {
                picked = window().clickAt(text.visiblePart().center());
                break;
            }
        }
        if (picked)
            press(view, QStringLiteral("validateButton"), panel);
        if (!picked || !state(QStringLiteral("CommentEntry"))) {
            m_walker->fault(view, QStringLiteral("the NOK run cannot be chosen: ") + window().lastError());
            back(view, QString(), [&] { return onMenu(); });
            return;
        }
        m_walker->look(view + QStringLiteral(" comment"), QStringLiteral("tilePanelLoader"));
        // The keys go to the area's editor, which holds the focus.
        window().type(QStringLiteral("textEditor"), QStringLiteral("commentArea"), QStringLiteral("Screw 1 replaced"));
        // The comment counts once the typing pauses.
        window().waitForProperty(QStringLiteral("validateButton"), panel, QStringLiteral("enabled"), true);
        press(view, QStringLiteral("validateButton"), panel);
        if (!state(QStringLiteral("StepsSelection"))) {
            m_walker->fault(view, QStringLiteral("no steps to choose: ") + window().lastError());
            back(view, QString(), [&] { return onMenu(); });
            return;
        }
        m_walker->look(view + QStringLiteral(" steps"), QStringLiteral("tilePanelLoader"));
        m_requestsSeen = m_controller.peer().requests().size();
        press(view, QStringLiteral("validateButton"), panel);
        if (!waitUntil([&] { return shown(QStringLiteral("ProductionPage")); })) {
            m_walker->fault(view, QStringLiteral("the rework does not start"));
            return;
        }
        m_walker->look(view + QStringLiteral(" production"), QStringLiteral("stepLoader"));
        // The operator picks the screw to do again in the action list.
        if (!m_walker->clickText(QStringLiteral("Screw-1"), m_walker->itemRect(QStringLiteral("actionsListView"))))
            m_walker->fault(view + QStringLiteral(" production"), QStringLiteral("the failed screw cannot be chosen"));
        if (tighten(1, true))
            m_walker->look(view + QStringLiteral(" screw reworked"), QStringLiteral("stepLoader"));
        // The rework ends by its button, or the operator leaves it.
        bool ended = false;
        QElapsedTimer sinceEnd;
        sinceEnd.start();
        if (shownAndEnabled(QStringLiteral("sequenceReworkButton")))
            ended = back(view + QStringLiteral(" screw reworked"), QStringLiteral("sequenceReworkButton"), [&] { return onMenu(); });
        else
            ended = back(view + QStringLiteral(" screw reworked"), QStringLiteral("exitButton"), [&] { return onMenu(); });
        // Back on the menu the station is free again: the header's buttons
        // answer, no rework frame, and the reworked run's verdict shows.
        if (ended) {
            verdict(view + QStringLiteral(" verdict"), QStringLiteral("success"), sinceEnd);
            if (!waitUntil([&] { return shownAndEnabled(QStringLiteral("configButton"))
                                     && shownAndEnabled(QStringLiteral("powerButton")); }))
                m_walker->fault(view, QStringLiteral("the header stays disabled after the rework"));
            if (shown(QStringLiteral("reworkFrame")))
                m_walker->fault(view, QStringLiteral("the rework frame stays after the rework"));
            // For the plant no run is in progress any more, and the screwdriver is locked.
            LibmodbusClient registers(m_program.modbusPort());
            const bool idle = registers.connectToServer() && waitUntil([&] {
                const ModbusAnswer answer = registers.readHoldingRegisters(0, 1);
                return answer.ok && answer.values.size() == 1 && answer.values.at(0) != 1;
            });
            if (!idle)
                m_walker->fault(view, QStringLiteral("the station still reports a run in progress after the rework"));
            if (!waitUntil([&] { return !m_controller.fasteningAllowed(); }))
                m_walker->fault(view, QStringLiteral("the screwdriver is left free after the rework"));
        }
    }

    void walkResults(const QString &who)
    {
        const QString view = QStringLiteral("results ") + who;
        window().click(QStringLiteral("tile_viewReport"), QStringLiteral("MainPage"));
        if (!waitOpened(QStringLiteral("tilePopup")))
            return;
        bool picked = false;
        for (const StationTest::ScreenText &text : m_walker->survey().seenTexts()) {
            if (text.plainText().startsWith(QLatin1String("BR-0001"))) {
                picked = window().clickAt(text.visiblePart().center());
                break;
            }
        }
        m_walker->look(view + QStringLiteral(" reports"), QStringLiteral("tilePanelLoader"));
        if (!picked) {
            m_walker->fault(view, QStringLiteral("the OK run's report is not listed"));
            back(view, QString(), [&] { return onMenu(); });
            return;
        }
        press(view, QStringLiteral("viewButton"));
        if (waitUntil([&] { return shown(QStringLiteral("ViewReportPage")); })) {
            m_walker->look(view + QStringLiteral(" report"), QStringLiteral("ViewReportPage"));
            back(view + QStringLiteral(" report"), QStringLiteral("exitButton"), [&] { return onMenu(); });
        } else {
            m_walker->fault(view, QStringLiteral("the report does not open"));
            back(view, QString(), [&] { return onMenu(); });
            return;
        }

        // The results databases, on the panel's second page.
        const QString databases = view + QStringLiteral(" databases");
        window().click(QStringLiteral("tile_viewReport"), QStringLiteral("MainPage"));
        if (!waitOpened(QStringLiteral("tilePopup")))
            return;
        const QString panel = QStringLiteral("SelectReportPanel");
        if (!press(databases, QStringLiteral("pageSwitch"), panel)
            || !waitUntil([&] {
                   return window().property(QStringLiteral("resultList"), panel, QStringLiteral("count")).toInt() > 0;
               })) {
            m_walker->fault(databases, QStringLiteral("no results database is listed"));
        } else {
            m_walker->look(databases, QStringLiteral("tilePanelLoader"));
            // A row picked: its run's template shows under the buttons, which stay where they were.
            const QRect generate = m_walker->itemRect(QStringLiteral("generateButton"), panel);
            const QRect list = m_walker->itemRect(QStringLiteral("resultList"), panel);
            if (m_walker->clickText(QStringLiteral("BR-0001"), list)
                && window().waitForProperty(QStringLiteral("generateButton"), panel, QStringLiteral("enabled"), true, 5000)) {
                m_walker->look(databases + QStringLiteral(" row picked"), QStringLiteral("tilePanelLoader"));
                if (m_walker->itemRect(QStringLiteral("generateButton"), panel) != generate)
                    m_walker->fault(databases + QStringLiteral(" row picked"),
                        QStringLiteral("the buttons move when a row is picked: the next click misses"));
            } else {
                m_walker->fault(databases, QStringLiteral("the OK run's results cannot be picked"));
            }
        }
        back(databases, QString(), [&] { return onMenu(); });
    }

    void walkMaintenance(const QString &who)
    {
        const QString page = QStringLiteral("maintenance ") + who;
        window().click(QStringLiteral("tile_maintenance"), QStringLiteral("MainPage"));
        if (!waitUntil([&] { return shown(QStringLiteral("MaintenancePage")); })) {
            m_walker->fault(page, QStringLiteral("the maintenance page does not open"));
            return;
        }
        for (int tab = 1; tab < 5; ++tab) {
            const QString name = QStringLiteral("maintenanceTab_%1").arg(tab);
            if (!shownAndEnabled(name))
                continue;
            window().click(name);
            const QString view = QStringLiteral("%1 tab %2").arg(page).arg(tab);
            m_walker->look(view, QStringLiteral("maintenancePanelLoader"));
            if (shown(QStringLiteral("maintenanceWorkplace")))
                walkMaintenancePanels(view);
        }
        back(page, QStringLiteral("maintenanceTab_0"), [&] { return onMenu(); });
    }

    //! The maintenance panel of the Quendo controller and of its screwdriver, each picked in the graph.
    void walkMaintenancePanels(const QString &page)
    {
        // Before an element is picked, the panel's place says what brings one.
        m_walker->look(page + QStringLiteral(" no element picked"), QStringLiteral("maintenancePanelTile"));
        for (const QString &element : { QStringLiteral("Quendo1"), QuendoStation::c_toolName }) {
            const QString view = QStringLiteral("%1 %2").arg(page, element);
            if (!m_walker->clickText(element, m_walker->itemRect(QStringLiteral("maintenanceWorkplace")))) {
                m_walker->fault(view, QStringLiteral("the element is not drawn"));
                continue;
            }
            // The panel comes from the element's plug-in once asked for: wait for its texts.
            const QRect tile = m_walker->itemRect(QStringLiteral("maintenancePanelTile"));
            const bool panel = waitUntil([&] {
                for (const StationTest::ScreenText &text : m_walker->survey().seenTexts()) {
                    if (tile.contains(text.visiblePart().center()))
                        return true;
                }
                return false;
            }, 5000);
            m_walker->look(view, QStringLiteral("maintenancePanelTile"));
            if (!panel)
                m_walker->fault(view, QStringLiteral("empty: no maintenance panel for the element"));
        }
    }

    void walkConfiguration(const QString &who, bool deep)
    {
        const QString page = QStringLiteral("configuration ") + who;
        window().click(QStringLiteral("configButton"));
        if (!waitUntil([&] { return shown(QStringLiteral("ObjectConfigurationPage")); })) {
            m_walker->fault(page, QStringLiteral("the configuration page does not open"));
            return;
        }
        for (const QString &tab : c_configurationTabs) {
            const QString name = QStringLiteral("configurationTab_") + tab;
            if (!shownAndEnabled(name))
                continue;
            const QString view = QStringLiteral("%1 %2").arg(page, tab);
            if (!bringTabIntoSight(name)) {
                m_walker->fault(view, QStringLiteral("the tab is out of sight"));
                continue;
            }
            window().click(name);
            m_walker->look(view, QStringLiteral("configurationPageLoader"));
            if (!deep)
                continue;
            if (tab == QLatin1String("workplace")) {
                walkWorkplace(view);
                walkProductsList(view);
            }
            else if (tab == QLatin1String("services"))
                walkServices(view);
            else if (tab == QLatin1String("userGroups"))
                walkPopup(view, QStringLiteral("addGroupButton"), QStringLiteral("group"));
            else if (tab == QLatin1String("printer"))
                walkPrinters(view);
        }
        // The way back is the menu's first tab, out of sight once the last ones were chosen.
        bringTabIntoSight(QStringLiteral("configurationTab_home"));
        back(page, QStringLiteral("configurationTab_home"), [&] { return onMenu(); });
    }

    /*!
     * Scrolls the configuration menu, as a person does with its scroll bar,
     * until the tab \a name is wholly in sight; whether it is.
     */
    bool bringTabIntoSight(const QString &name)
    {
        const QRect menu = m_walker->itemRect(QStringLiteral("configurationMenu"));
        for (int page = 0; page < 6; ++page) {
            const QRect tab = m_walker->itemRect(name);
            if (menu.contains(tab))
                return true;
            const QRect bar = m_walker->itemRect(QStringLiteral("configurationMenuScrollBar"));
            if (bar.isEmpty())
                return false;
            // The bar's track beyond its handle: a page towards the tab.
            const int y = tab.top() > menu.center().y() ? bar.bottom() - 4 : bar.top() + 4;
            window().clickAt(QPoint(bar.center().x(), y));
        }
        return menu.contains(m_walker->itemRect(name));
    }

    //! Opens a popup by \a button, looks at it and leaves it by Escape.
    void walkPopup(const QString &page, const QString &button, const QString &name)
    {
        const QString view = QStringLiteral("%1 %2 popup").arg(page, name);
        if (!press(view, button))
            return;
        const QRect before = m_walker->itemRect(QStringLiteral("configurationPageLoader"));
        Q_UNUSED(before)
        m_walker->look(view);
        back(view, QString(), [&] { return shownAndEnabled(button); });
    }

    //! The workplace editor: each element of the Quendo chain selected in turn.
    void walkWorkplace(const QString &page)
    {
        // The driver is drawn by its kind, the device and the tool by their names.
        for (const QString &element : { QuendoStation::c_toolName, QStringLiteral("Quendo1"), QStringLiteral("Modbus TCP") }) {
            const QString view = QStringLiteral("%1 %2").arg(page, element);
            if (!m_walker->clickText(element, m_walker->itemRect(QStringLiteral("workplaceView")))) {
                m_walker->fault(view, QStringLiteral("the element is not drawn"));
                continue;
            }
            window().waitForProperty(QStringLiteral("elementNameField"), QString(), QStringLiteral("visible"), true, 5000);
            m_walker->look(view, QStringLiteral("RightPaneParameters"));
            // Beside its name, what the element is set to (a driver's host and port, a tool's settings).
            // The controller's register channels and key tables are installation data kept hidden,
            // so its pane rightly shows its name alone.
            const QRect pane = m_walker->itemRect(QStringLiteral("RightPaneParameters"));
            int texts = 0;
            for (const StationTest::ScreenText &text : m_walker->survey().seenTexts())
                texts += pane.contains(text.visiblePart().center()) ? 1 : 0;
            const bool holdsShownEntries = element != QLatin1String("Quendo1");
            if (holdsShownEntries && texts <= 2)
                m_walker->fault(view, QStringLiteral("empty: only the element's name is shown"));
            if (texts == 0)
                m_walker->fault(view, QStringLiteral("empty: not even the element's name is shown"));
            if (element == QLatin1String("Modbus TCP"))
                walkDriverAddress(view, pane);
        }
    }

    //! The driver's host and port, each opened in the element pane: they read as typed.
    void walkDriverAddress(const QString &page, const QRect &pane)
    {
        const QStringList names = QuendoStation::addressParameterNames(m_language);
        const QList<QPair<QString, QString>> shownValues { { names.at(0), QStringLiteral("127.0.0.1") },
            { names.at(1), QString::number(m_controller.port()) } };
        for (const auto &[name, value] : shownValues) {
            const QString view = QStringLiteral("%1 %2").arg(page, name);
            if (!m_walker->clickText(name, pane)) {
                m_walker->fault(view, QStringLiteral("the parameter is not listed"));
                continue;
            }
            const bool seen = waitUntil([&] {
                for (const StationTest::ScreenText &text : m_walker->survey().seenTexts()) {
                    if (pane.contains(text.visiblePart().center()) && text.plainText() == value)
                        return true;
                }
                return false;
            }, 5000);
            m_walker->look(view, QStringLiteral("RightPaneParameters"));
            if (!seen)
                m_walker->fault(view, QStringLiteral("the value does not read \"%1\"").arg(value));
        }
    }

    /*!
     * The printers page on the walk's print server: each printer's queue
     * and its state, a printer installed, the test page of another.
     */
    void walkPrinters(const QString &page)
    {
        if (!printing())
            return;
        // Each printer's queue state, as the print system tells it.
        const bool states = waitUntil([&] {
            int rows = 0;
            const QRect list = m_walker->itemRect(QStringLiteral("installedPrintersList"));
            for (const StationTest::ScreenText &text : m_walker->survey().seenTexts())
                rows += list.contains(text.visiblePart().center()) && text.path.contains(QLatin1String("itemCell2")) ? 1 : 0;
            return rows >= 4;
        }, 10000);
        m_walker->look(page + QStringLiteral(" queues"), QStringLiteral("configurationPageLoader"));
        if (!states)
            m_walker->fault(page + QStringLiteral(" queues"), QStringLiteral("the printers' queues say nothing"));

        // A new printer to install.
        const QString install = page + QStringLiteral(" install");
        if (press(install, QStringLiteral("addButton"), QStringLiteral("installedPrintersList"))
            && waitOpened(QStringLiteral("PrinterDialog"))) {
            m_walker->look(install, QStringLiteral("PrinterDialogContent"));
            back(install, QStringLiteral("cancelButton"), [&] { return !opened(QStringLiteral("PrinterDialog")); },
                QStringLiteral("PrinterDialogContent"));
        }

        // The label printer's test page: the page then says what the print system did with it.
        const QString test = page + QStringLiteral(" test page");
        if (!m_walker->clickText(QStringLiteral("Labels"), m_walker->itemRect(QStringLiteral("installedPrintersList")))
            || !press(test, QStringLiteral("editButton"), QStringLiteral("installedPrintersList"))
            || !waitOpened(QStringLiteral("PrinterDialog"))) {
            m_walker->fault(test, QStringLiteral("the label printer cannot be edited"));
            return;
        }
        const QString before = window().property(QStringLiteral("printSystemMessage"), QString(), QStringLiteral("text")).toString();
        m_walker->look(page + QStringLiteral(" printer"), QStringLiteral("PrinterDialogContent"));
        press(test, QStringLiteral("printTestButton"), QStringLiteral("PrinterDialogContent"));
        back(test, QStringLiteral("cancelButton"), [&] { return !opened(QStringLiteral("PrinterDialog")); },
            QStringLiteral("PrinterDialogContent"));
        const bool told = waitUntil([&] {
            const QString now = window().property(QStringLiteral("printSystemMessage"), QString(), QStringLiteral("text")).toString();
            return !now.isEmpty() && now != before;
        }, 20000);
        m_walker->look(test, QStringLiteral("configurationPageLoader"));
        if (!told)
            m_walker->fault(test, QStringLiteral("nothing says what became of the test page"));
    }

    //! Each service's settings; the API server's also at their end, where it tells what it serves.
    void walkServices(const QString &page)
    {
        for (const QString &tab : m_walker->namesSeen(QStringLiteral("serviceTab_"))) {
            window().click(tab);
            const QString view = QStringLiteral("%1 %2").arg(page, tab.mid(11));
            m_walker->look(view, QStringLiteral("serviceArea"));
            if (tab == QLatin1String("serviceTab_api_server"))
                walkServedCertificate(view);
        }
    }

    //! The API server's page scrolled to its end, as a person does with its bar: what it serves.
    void walkServedCertificate(const QString &page)
    {
        const QString view = page + QStringLiteral(" served");
        for (int step = 0; step < 6 && !shownWhole(QStringLiteral("servedCertificateLabel")); ++step) {
            const QRect bar = m_walker->itemRect(QStringLiteral("serviceScrollBar"));
            if (bar.isEmpty())
                break;
            window().clickAt(QPoint(bar.center().x(), bar.bottom() - 4));
        }
        m_walker->look(view, QStringLiteral("serviceArea"));
        if (!shownWhole(QStringLiteral("servedCertificateLabel")))
            m_walker->fault(view, QStringLiteral("what the API server serves cannot be brought into sight"));
    }

    //! The job manager, the sequence editor, a step's parameters and the action editor.
    void walkSequenceEditor(const QString &who)
    {
        const QString view = QStringLiteral("editor ") + who;
        window().click(QStringLiteral("tile_editor"), QStringLiteral("MainPage"));
        if (!waitOpened(QStringLiteral("tilePopup")))
            return;
        if (!m_walker->clickText(c_sequenceId, m_walker->itemRect(QStringLiteral("sequenceFilesList")))) {
            m_walker->fault(view, QStringLiteral("the demo sequence is not listed"));
            back(view, QString(), [&] { return onMenu(); });
            return;
        }
        m_walker->look(view + QStringLiteral(" job manager"), QStringLiteral("tilePanelLoader"));
        press(view, QStringLiteral("editButton"), QStringLiteral("EditSequencePanel"));
        if (!waitUntil([&] { return shown(QStringLiteral("sequenceEditorPage")) && !window().property(QStringLiteral("pageStack"), QString(), QStringLiteral("busy")).toBool(); })) {
            m_walker->fault(view, QStringLiteral("the editor does not open"));
            return;
        }
        m_walker->look(view + QStringLiteral(" graph"), QStringLiteral("sequenceEditorPage"));
        walkStepTileTap(view + QStringLiteral(" step tapped"));
        if (selectStep(QStringLiteral("SCREWING"))
            && press(view, QStringLiteral("editStepButton"))
            && waitUntil([&] { return shown(QStringLiteral("stepEditionView")); })) {
            m_walker->look(view + QStringLiteral(" tightening step"), QStringLiteral("stepEditionView"));
            // Beside the step, the graph's narrow toolbar keeps whole what it keeps.
            const QRect toolBar = m_walker->itemRect(QStringLiteral("editorToolBar"));
            for (const QString &part : { QStringLiteral("zoomSlider"), QStringLiteral("fitButton"),
                     QStringLiteral("fitSeparator"), QStringLiteral("subSequenceSeparator") }) {
                const QRect place = m_walker->itemRect(part, QStringLiteral("editorToolBar"));
                if (!place.isEmpty() && !toolBar.contains(place))
                    m_walker->fault(view + QStringLiteral(" tightening step"),
                        QStringLiteral("the graph's toolbar cuts its \"%1\"").arg(part));
            }
            // The action chosen, then edited; the editor is a popup: it is opened, not shown.
            if (m_walker->clickText(QStringLiteral("Screw-1"), m_walker->itemRect(QStringLiteral("rightPanelLoader")))
                && press(view + QStringLiteral(" tightening step"), QStringLiteral("editActionButton"))
                && waitOpened(QStringLiteral("EditAllTighteningActionsPanel"))) {
                m_walker->look(view + QStringLiteral(" action editor"), QStringLiteral("EditAllTighteningActionsContent"));
                // The station's header stays in sight over the editor: who works, the time, the bars.
                bool header = false;
                for (const StationTest::ScreenText &text : m_walker->survey().seenTexts())
                    header = header || text.path.contains(QLatin1String("topHeader"));
                if (!header)
                    m_walker->fault(view + QStringLiteral(" action editor"), QStringLiteral("the editor hides the station's header"));
                // OK is its way out; Cancel shows only after a failed OK.
                const QString editor = view + QStringLiteral(" action editor");
                if (press(editor, QStringLiteral("okButton"), QStringLiteral("EditAllTighteningActionsContent"))
                    && !waitUntil([&] { return !popupShown(QStringLiteral("EditAllTighteningActionsPanel")); }, 5000))
                    m_walker->fault(editor, QStringLiteral("dead end: \"okButton\" does not lead back"));
            } else {
                m_walker->fault(view + QStringLiteral(" tightening step"), QStringLiteral("the action editor does not open"));
            }
            back(view + QStringLiteral(" tightening step"), QStringLiteral("backToGraphButton"),
                [&] { return !shown(QStringLiteral("stepEditionView")); });
        } else {
            m_walker->fault(view + QStringLiteral(" graph"), QStringLiteral("the step's parameters do not open"));
        }
        walkEditorSave(view);
        walkSequenceParameters(view);
        walkEditorQuit(view);
    }

    //! The sequence saved: its new version and its author, the person, in the main toolbar.
    void walkEditorSave(const QString &view)
    {
        const QString saved = view + QStringLiteral(" saved");
        if (!press(saved, QStringLiteral("saveButton")))
            return;
        // The editor may ask how the new version counts: the first answer saves.
        if (waitUntil([&] { return opened(QStringLiteral("editorChoicePopup")) || shown(QStringLiteral("versionChangedMarker")); }, 10000)
            && opened(QStringLiteral("editorChoicePopup")))
            press(saved, QStringLiteral("choiceButton0"), QStringLiteral("editorChoicePopupContent"));
        if (!waitUntil([&] { return shown(QStringLiteral("versionChangedMarker")); }, 10000)) {
            m_walker->fault(saved, QStringLiteral("the sequence is not saved"));
            return;
        }
        // The notice of the save gone, the toolbar as it stays.
        waitUntil([&] { return !window().property(QStringLiteral("editorNotifier"), QString(), QStringLiteral("isOpen")).toBool(); }, 15000);
        m_walker->look(saved, QStringLiteral("mainToolBar"));
        const QRect bar = m_walker->itemRect(QStringLiteral("mainToolBar"));
        for (const QString &label : { QStringLiteral("versionLabel"), QStringLiteral("authorLabel") }) {
            const QRect place = m_walker->itemRect(label, QStringLiteral("mainToolBar"));
            if (!shownWhole(label) || !bar.contains(place))
                m_walker->fault(saved, QStringLiteral("the toolbar cuts its \"%1\"").arg(label));
        }
    }

    //! A step of the toolbar tapped rather than dragged: the editor says how a step comes into the graph.
    void walkStepTileTap(const QString &view)
    {
        if (!press(view, QStringLiteral("stepTile_message")))
            return;
        const bool told = waitUntil([&] {
            for (const StationTest::ScreenText &text : m_walker->survey().seenTexts()) {
                if (text.path.contains(QLatin1String("dragHint")))
                    return true;
            }
            return false;
        }, 5000);
        m_walker->look(view, QStringLiteral("sequenceEditorPage"));
        if (!told)
            m_walker->fault(view, QStringLiteral("a tap on a step says nothing of how to add it"));
    }

    /*!
     * Clicks the step titled \a title (the graph titles its steps in
     * capitals) on its square, left of its title: a step is picked by its
     * square, its title beside it only tells it.
     */
    bool selectStep(const QString &title)
    {
        const QRect graph = m_walker->itemRect(QStringLiteral("graphView"));
        for (const StationTest::ScreenText &text : m_walker->survey().seenTexts()) {
            const QRect seen = text.visiblePart();
            if (text.plainText().startsWith(title) && graph.contains(seen.center()))
                return window().clickAt(QPoint(seen.left() - 2 * seen.height(), seen.center().y()));
        }
        return false;
    }

    //! The sequence's own fields: the status choices, and a job name typed as a person would.
    void walkSequenceParameters(const QString &view)
    {
        const QString status = view + QStringLiteral(" status choices");
        // The list of an open combo box is the only one on the screen.
        if (press(status, QStringLiteral("sequenceStatusBox"))
            && window().waitForProperty(QStringLiteral("comboBoxList"), QString(), QStringLiteral("visible"), true, 5000)) {
            m_walker->look(status);
            back(status, QString(), [&] { return !shown(QStringLiteral("comboBoxList")); });
        } else {
            m_walker->fault(status, QStringLiteral("the status offers no choices"));
        }
        // A name with a space: the field cannot keep it, and says so.
        const QString name = view + QStringLiteral(" job name");
        // A touch puts the cursor where it lands: the person goes to the name's end first.
        const QString field = QStringLiteral("sequenceLabelField");
        if (!window().type(field, QString(), QString()) || !window().key(QStringLiteral("End"))
            || !window().type(field, QString(), QStringLiteral(" One"))) {
            m_walker->fault(name, QStringLiteral("the job name cannot be typed: ") + window().lastError());
            return;
        }
        m_walker->look(name, QStringLiteral("sequenceParametersTile"));
        if (!shown(QStringLiteral("sequenceLabelNote")))
            m_walker->fault(name, QStringLiteral("the name changes without telling"));
        // However long the note reads in the language, the tile shows its Edit button whole.
        bool editShown = false;
        for (const StationTest::ScreenText &text : m_walker->survey().seenTexts()) {
            if (text.path.contains(QLatin1String("editVariablesButton")))
                editShown = text.visiblePart() == text.rect;
        }
        if (!editShown)
            m_walker->fault(name, QStringLiteral("the note pushes the Edit button out of its tile"));
        // Nor a field out of sight: the report template still shows its value.
        if (!shownWhole(QStringLiteral("reportTemplateBox")))
            m_walker->fault(name, QStringLiteral("the note hides the report template's value"));
        // The typed name counts once the typing pauses.
        window().key(QStringLiteral("Return"));
    }

    /*!
     * The quit question of an edited sequence, each way out: Escape and
     * Cancel lead back to the editor, quitting without saving to the menu.
     */
    void walkEditorQuit(const QString &view)
    {
        const QString choice = view + QStringLiteral(" quit choice");
        const auto ask = [&] {
            if (!shownAndEnabled(QStringLiteral("quitButton"))) {
                m_walker->fault(view + QStringLiteral(" graph"), QStringLiteral("dead end: no enabled \"quitButton\" leads back"));
                return false;
            }
            window().click(QStringLiteral("quitButton"));
            if (waitUntil([&] { return opened(QStringLiteral("editorChoicePopup")) || onMenu(); }, 5000)
                && opened(QStringLiteral("editorChoicePopup")))
                return true;
            m_walker->fault(choice, QStringLiteral("the edited sequence is left without a question"));
            return false;
        };
        const auto inEditor = [&] {
            return !popupShown(QStringLiteral("editorChoicePopup")) && shown(QStringLiteral("sequenceEditorPage"));
        };
        if (!ask())
            return;
        m_walker->look(choice, QStringLiteral("editorChoicePopupContent"));
        back(choice, QString(), inEditor);
        const int buttons = window().property(QStringLiteral("editorChoicePopup"), QString(), QStringLiteral("buttonsCount")).toInt();
        if (buttons < 2) {
            m_walker->fault(choice, QStringLiteral("dead end: the question offers no way out"));
            return;
        }
        const auto answer = [&](int index, const std::function<bool()> &leadsTo) {
            const QString button = QStringLiteral("choiceButton%1").arg(index);
            if (!press(choice, button, QStringLiteral("editorChoicePopupContent")))
                return;
            if (!waitUntil(leadsTo, 5000))
                m_walker->fault(choice, QStringLiteral("dead end: \"%1\" does not lead back").arg(button));
        };
        // The last choice cancels; the one before it quits without saving.
        if (ask())
            answer(buttons - 1, inEditor);
        if (ask())
            answer(buttons - 2, [&] { return onMenu(); });
    }

    //! The products that can be added, shown while the station's own node is selected.
    void walkProductsList(const QString &page)
    {
        const QString view = page + QStringLiteral(" products");
        if (!m_walker->clickText(QStringLiteral("Halvo"), m_walker->itemRect(QStringLiteral("workplaceView")))) {
            m_walker->fault(view, QStringLiteral("the station's node is not drawn"));
            return;
        }
        if (!window().waitForProperty(QStringLiteral("productsPaneTitle"), QString(), QStringLiteral("visible"), true, 5000)) {
            m_walker->fault(view, QStringLiteral("empty: no products are offered for the station"));
            return;
        }
        m_walker->look(view, QStringLiteral("RightPaneProductsList"));
    }

    /*!
     * The controller goes away: the notification bar's entry of its device
     * says that the station tries to connect it; once the controller is
     * back, the operator connects it again by its entry.
     */
    void walkControllerAway(const QString &who)
    {
        const QString view = QStringLiteral("controller away ") + who;
        const QString entry = QStringLiteral("deviceEntry_") + m_chainIds.device.toString();
        m_controller.stop();
        if (!window().waitForProperty(entry, QString(), QStringLiteral("isLoading"), true, 30000)) {
            m_walker->fault(view, QStringLiteral("nothing says that the station tries to connect the controller"));
            m_controller.start(m_controllerPort);
            return;
        }
        press(view, QStringLiteral("barClickArea"), QStringLiteral("notificationBar"));
        window().waitForProperty(QStringLiteral("notificationBar"), QString(), QStringLiteral("opened"), true, 5000);
        m_walker->look(view, QStringLiteral("notificationBar"));
        // The station goes on trying; the operator asks too. An attempt
        // under way when the controller came back waits for its messages'
        // time to run out first, so the operator asks now and then.
        const bool started = m_controller.start(m_controllerPort);
        bool connected = false;
        for (int attempt = 0; started && !connected && attempt < 8; ++attempt) {
            window().click(entry);
            connected = window().waitForProperty(entry, QString(), QStringLiteral("isConnected"), true, 15000);
        }
        if (!connected)
            m_walker->fault(view, QStringLiteral("the controller back, its entry does not connect it"));
        press(view, QStringLiteral("barClickArea"), QStringLiteral("notificationBar"));
    }

    // -- A station at its first start ---------------------------------------

    /*!
     * The administrator of a station at its first start: the menu and
     * each panel of it, with nothing to show yet; the configuration, which
     * a station without a name cannot leave (the first Home says so), its
     * API server, which serves nothing on a server package that is not
     * there, a service enabled without its address; the name given, the
     * question of the restart that applies it.
     */
    void walkFreshStation(const Person &person)
    {
        const QString who = person.name;
        waitOpened(QStringLiteral("loginPopup"));
        if (!logIn(person)) {
            m_walker->fault(QStringLiteral("fresh login ") + who, QStringLiteral("cannot log in: ") + window().lastError());
            return;
        }
        waitUntil([&] { return onMenu(); });
        m_walker->look(QStringLiteral("fresh menu ") + who, QStringLiteral("MainPage"));
        for (const QString &tile : c_tiles) {
            if (tile == QLatin1String("maintenance") || !shownAndEnabled(QStringLiteral("tile_") + tile, QStringLiteral("MainPage")))
                continue;
            walkTilePanel(tile, QStringLiteral("fresh %1 panel %2").arg(tile, who));
        }
        window().click(QStringLiteral("configButton"));
        const QString page = QStringLiteral("fresh configuration ") + who;
        if (!waitUntil([&] { return shown(QStringLiteral("ObjectConfigurationPage")); })) {
            m_walker->fault(page, QStringLiteral("the configuration page does not open"));
            return;
        }
        m_walker->look(page, QStringLiteral("configurationPageLoader"));
        // The first Home already says why the page stays.
        const QString home = page + QStringLiteral(" home without a name");
        window().click(QStringLiteral("configurationTab_home"));
        if (waitUntil([&] { return notice() == QLatin1String("error"); }, 3000))
            m_walker->look(home, QStringLiteral("configurationPageLoader"));
        else
            m_walker->fault(home, QStringLiteral("the first Home does nothing visible"));
        if (onMenu()) {
            m_walker->fault(home, QStringLiteral("a station without a name leaves its configuration"));
            return;
        }
        waitUntil([&] { return notice().isEmpty(); }, 30000);

        if (bringTabIntoSight(QStringLiteral("configurationTab_services"))) {
            window().click(QStringLiteral("configurationTab_services"));
            const QString services = page + QStringLiteral(" services");
            if (window().waitForItem(QStringLiteral("serviceTab_api_server"), QString(), 5000)) {
                window().click(QStringLiteral("serviceTab_api_server"));
                m_walker->look(services + QStringLiteral(" api_server"), QStringLiteral("serviceArea"));
                walkServedCertificate(services + QStringLiteral(" api_server"));
            }
            walkServiceWithoutAddress(services + QStringLiteral(" syslog"), QStringLiteral("serviceTab_syslog"));
        }

        // Named, the station asks to restart: the name applies with it.
        bringTabIntoSight(QStringLiteral("configurationTab_general"));
        window().click(QStringLiteral("configurationTab_general"));
        const QString named = page + QStringLiteral(" named");
        if (!window().type(QStringLiteral("workstationNameField"), QString(), QStringLiteral("ST-02"))
            || !window().key(QStringLiteral("Return"))) {
            m_walker->fault(named, QStringLiteral("the name cannot be typed: ") + window().lastError());
            return;
        }
        bringTabIntoSight(QStringLiteral("configurationTab_home"));
        window().click(QStringLiteral("configurationTab_home"));
        if (!waitOpened(QStringLiteral("configurationChoicePopup"))) {
            m_walker->fault(named, QStringLiteral("nothing asks for the restart that applies the name"));
            return;
        }
        m_walker->look(named + QStringLiteral(" restart choice"), QStringLiteral("configurationChoicePopupContent"));
        back(named + QStringLiteral(" restart choice"), QString(), [&] { return !opened(QStringLiteral("configurationChoicePopup")); });
    }

    //! A service enabled while it has no address to connect to: the page says it is saved disabled.
    void walkServiceWithoutAddress(const QString &view, const QString &tab)
    {
        if (!shownAndEnabled(tab))
            return;
        window().click(tab);
        if (!window().waitForItem(QStringLiteral("enableServiceCheckBox"), QStringLiteral("serviceArea"), 5000))
            return;
        if (!window().property(QStringLiteral("enableServiceCheckBox"), QStringLiteral("serviceArea"), QStringLiteral("checked")).toBool())
            press(view, QStringLiteral("enableServiceCheckBox"), QStringLiteral("serviceArea"));
        const bool told = window().waitForProperty(QStringLiteral("serverAddressMissingLabel"), QString(),
            QStringLiteral("visible"), true, 5000);
        m_walker->look(view, QStringLiteral("serviceArea"));
        if (!told)
            m_walker->fault(view, QStringLiteral("nothing says that the service is saved disabled without an address"));
    }

    // -- A station that edits sequences for others ----------------------------

    /*!
     * The user of an editor-only station: the workstations tile
     * (a profile created, then chosen), and with it the import, export
     * and clone panels, the job manager and the workplace of the profile.
     */
    void walkEditorStation()
    {
        // The station works for the computer's own user: nobody logs in.
        waitUntil([&] { return onMenu() && shown(QStringLiteral("tile_profile"), QStringLiteral("MainPage")); }, 30000);
        m_walker->look(QStringLiteral("editor station start"), QStringLiteral("MainPage"));
        // Named apart from the computer's user, so that the views are the same on every computer.
        const QString who = QStringLiteral("user");
        walkProfiles(who);
        m_walker->look(QStringLiteral("editor station menu with a profile ") + who, QStringLiteral("MainPage"));
        for (const QString &tile : { QStringLiteral("import"), QStringLiteral("export"), QStringLiteral("clone"),
                 QStringLiteral("editor") }) {
            const QString view = QStringLiteral("editor station %1 panel %2").arg(tile, who);
            if (!shownAndEnabled(QStringLiteral("tile_") + tile, QStringLiteral("MainPage"))) {
                m_walker->fault(view, QStringLiteral("the tile cannot be opened with a profile chosen"));
                continue;
            }
            walkTilePanel(tile, view);
        }
        if (shownAndEnabled(QStringLiteral("configButton")))
            walkConfiguration(QStringLiteral("editor station ") + who, false);
    }

    //! The workstations tile: the list, a new local profile, its saving and its choice.
    void walkProfiles(const QString &who)
    {
        const QString view = QStringLiteral("editor station profiles ") + who;
        window().click(QStringLiteral("tile_profile"), QStringLiteral("MainPage"));
        if (!waitOpened(QStringLiteral("tilePopup"))) {
            m_walker->fault(view, QStringLiteral("the tile opens no panel"));
            return;
        }
        m_walker->look(view, QStringLiteral("tilePanelLoader"));
        if (!press(view, QStringLiteral("profileCreateButton"))
            || !window().waitForProperty(QStringLiteral("ProfilesEdition"), QString(), QStringLiteral("visible"), true, 5000)) {
            back(view, QString(), [&] { return onMenu(); });
            return;
        }
        const QString edition = view + QStringLiteral(" new");
        m_walker->look(edition, QStringLiteral("tilePanelLoader"));
        press(edition, QStringLiteral("profileKindLocal"));
        window().type(QStringLiteral("profileNameField"), QString(), QStringLiteral("Line 2 station"));
        window().key(QStringLiteral("Return"));
        if (!window().waitForProperty(QStringLiteral("profileOkButton"), QString(), QStringLiteral("enabled"), true, 5000)) {
            m_walker->look(edition + QStringLiteral(" local"), QStringLiteral("tilePanelLoader"));
            m_walker->fault(edition, QStringLiteral("a named local profile cannot be saved"));
            back(edition, QStringLiteral("profileCancelButton"), [&] { return shown(QStringLiteral("profileCreateButton")); });
            back(view, QString(), [&] { return onMenu(); });
            return;
        }
        m_walker->look(edition + QStringLiteral(" local"), QStringLiteral("tilePanelLoader"));
        back(edition, QStringLiteral("profileOkButton"), [&] { return onMenu(); });

        // The saved profile is listed; the person chooses it to work on its station.
        window().click(QStringLiteral("tile_profile"), QStringLiteral("MainPage"));
        if (!waitOpened(QStringLiteral("tilePopup"))
            || !window().waitForProperty(QStringLiteral("profileRow_0"), QString(), QStringLiteral("visible"), true, 5000)) {
            m_walker->fault(view, QStringLiteral("the saved profile is not listed"));
            back(view, QString(), [&] { return onMenu(); });
            return;
        }
        window().click(QStringLiteral("profileRow_0"));
        m_walker->look(view + QStringLiteral(" saved"), QStringLiteral("tilePanelLoader"));
        back(view + QStringLiteral(" saved"), QStringLiteral("profileSelectButton"), [&] { return onMenu(); });
    }

private:
    /*!
     * A print server of the walk's own, as a plant's: the label printer
     * "Labels", the office printer "Office" whose device never answers (a
     * job waits there), and "Stock", disabled. False, and no printing in
     * the walk, where no cupsd of a test can run.
     */
    bool startPrintServer()
    {
        const QString unavailable = StationTest::CupsServer::unavailableReason();
        if (!unavailable.isEmpty()) {
            qWarning().noquote() << "the walk prints on no print server:" << unavailable;
            return false;
        }
        auto server = std::make_unique<StationTest::CupsServer>();
        if (!server->start() || !server->addPdfQueue(QStringLiteral("Labels")) || !server->addSilentQueue(QStringLiteral("Office"))
            || !server->addPdfQueue(QStringLiteral("Stock"))
            || !server->disable(QStringLiteral("Stock"), QStringLiteral("Out of labels"))) {
            qWarning().noquote() << "the walk's print server does not start:" << server->errorString();
            return false;
        }
        m_printServer = std::move(server);
        return true;
    }

    //! The station's printers: those of the print server, and one whose queue is gone.
    static QJsonObject printers()
    {
        const auto printer = [](const QString &name, const QString &address, int timeout) {
            return QJsonObject { { QStringLiteral("name"), name }, { QStringLiteral("address"), address },
                { QStringLiteral("port"), 9100 }, { QStringLiteral("isRaw"), false }, { QStringLiteral("width"), 100 },
                { QStringLiteral("height"), 50 }, { QStringLiteral("dpi"), 300 }, { QStringLiteral("protocol"), QStringLiteral("socket") },
                { QStringLiteral("tracking"), QStringLiteral("Web") }, { QStringLiteral("printTimeout"), timeout } };
        };
        return { { QStringLiteral("default_printer"), QStringLiteral("Labels") },
            { QStringLiteral("list"),
                QJsonArray { printer(QStringLiteral("Labels"), QStringLiteral("socket://10.0.0.5"), 5),
                    printer(QStringLiteral("Office"), QStringLiteral("socket://10.0.0.6"), 3),
                    printer(QStringLiteral("Stock"), QStringLiteral("socket://10.0.0.7"), 5),
                    printer(QStringLiteral("Old line"), QStringLiteral("socket://10.0.0.8"), 5) } } };
    }

    //! The CA of a station of the plant, added on the editor's API client page as a person does.
    bool trustAnotherStation()
    {
        const QDir folder(QDir(m_program.certificatesPath()).filePath(QStringLiteral("api_client")));
        return m_tlsMaterial.isValid() && QDir().mkpath(folder.path())
            && QFile::copy(m_tlsMaterial.caCertificatePath(), folder.filePath(QStringLiteral("line1-station-ca.crt")));
    }

    QString saveSequence()
    {
        return QuendoStation::saveBracketSequence(
            m_program.sequencesPath(), m_program.templatesPath(), c_sequenceId, QStringLiteral("Demo bracket"));
    }

    ProcessStation m_program;
    StationTest::StationOperator m_operator { m_program.window() };
    QuendoController m_controller;
    quint16 m_controllerPort = 0;
    StationTest::ChainIds m_chainIds = StationTest::ChainIds::create();
    std::unique_ptr<StationTest::CupsServer> m_printServer;
    //! The plant's TLS material: a CA, the server package the API serves.
    StationTest::TestCertificates m_tlsMaterial;
    QString m_language;
    QString m_folder;
    QString m_display;
    Station m_station;
    std::unique_ptr<ScreenWalker> m_walker;
    int m_requestsSeen = 0;
};

/*!
 * The station's English texts that read otherwise in \a language, from its
 * committed translation: seen on a screen in that language, such a text was
 * left untranslated. Empty in English.
 */
QSet<QString> untranslatedTexts(const QString &language)
{
    QSet<QString> english;
    if (language == QLatin1String("en_GB"))
        return english;
    QFile file(StationTest::sourcePath(QStringLiteral(
        STATION_TEST_SOURCE_FOLDER "/../../applications/station/translations/stationapp_%1.ts")).arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return english;
    QXmlStreamReader ts(&file);
    QString source;
    while (!ts.atEnd()) {
        if (!ts.readNextStartElement())
            continue;
        if (ts.name() == QLatin1String("source")) {
            source = ts.readElementText().trimmed();
        } else if (ts.name() == QLatin1String("translation")) {
            const QString translation = ts.readElementText().trimmed();
            if (!translation.isEmpty() && translation != source && !source.isEmpty())
                english.insert(source);
        }
    }
    return english;
}

//! The name of the account the walk runs as, which an editor-only station shows as its user's.
QString accountName()
{
    const passwd *entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

/*!
 * The words of the station's screens in \a language, and the data the walk
 * types and makes, which is in no language: people's and stations' names,
 * the sequence, its steps and the serial numbers, the comments typed.
 */
StationTest::ScreenLanguage screenLanguage(const QString &language)
{
    const QString translations = StationTest::sourcePath(
        QStringLiteral(STATION_TEST_SOURCE_FOLDER "/../../applications/station/translations"));
    StationTest::ScreenLanguage words;
    words.load(language, translations + QStringLiteral("/stationapp_fr_FR.ts"), translations + QStringLiteral("/glossary.md"),
        StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/../../applications/station/resources/help")));
    QStringList data { QStringLiteral("ST-01"), c_sequenceId, QStringLiteral("Demo bracket"), QStringLiteral("demo-bracket"),
        // The sequence's name as the walk types it on, the field taking no space (and writing it in lower case).
        QStringLiteral("demo-bracketOne"), QStringLiteral("demo-bracketone"),
        QStringLiteral("Screwing"), QStringLiteral("Frame number"), QStringLiteral("Frame"), QStringLiteral("BR-0001"),
        QStringLiteral("BR-0002"), QStringLiteral("F-1234"), QStringLiteral("F-1235"), QStringLiteral("Thread stripped"),
        QStringLiteral("Screw 1 stripped"), QStringLiteral("Screw 1 replaced"), QStringLiteral("Line 2 station"),
        QStringLiteral("Quendo1"), QuendoStation::c_toolName, QStringLiteral("Modbus TCP"), QStringLiteral("user"),
        QStringLiteral("Screw-1"), QStringLiteral("Screw-2"), accountName(),
        // The label run, the plant's printers and a station's CA the editor trusts.
        c_labelSequenceId, QStringLiteral("Bracket label"), QStringLiteral("bracket-label"), QStringLiteral("BR-0003"),
        QStringLiteral("Printer jammed"), QStringLiteral("Label printed by hand"), QStringLiteral("Labels"),
        QStringLiteral("Office"), QStringLiteral("Stock"), QStringLiteral("Old line"), QStringLiteral("Out of labels"),
        QStringLiteral("line1-station-ca.crt"), QStringLiteral("ST-02"), QStringLiteral("missing.p12") };
    for (const Person &person : c_people)
        data.append(person.name);
    // The products the workplace offers go by their makers' names and models.
    QFile catalogue(StationTest::sourcePath(
        QStringLiteral(STATION_TEST_SOURCE_FOLDER "/../../applications/station/resources/catalogue/products.json")));
    if (catalogue.open(QIODevice::ReadOnly)) {
        const QJsonObject products = QJsonDocument::fromJson(catalogue.readAll()).object();
        const auto addTexts = [&words](const QJsonObject &object) {
            words.addTexts(object.value(QStringLiteral("en")).toString(), object.value(QStringLiteral("fr")).toString());
        };
        for (const QJsonValue &driver : products.value(QStringLiteral("drivers")).toObject())
            addTexts(driver.toObject());
        for (const QString &kind : { QStringLiteral("devices"), QStringLiteral("tools") }) {
            for (const QJsonValue &product : products.value(kind).toArray()) {
                for (const QString &key : { QStringLiteral("reference"), QStringLiteral("model"), QStringLiteral("manufacturer"),
                         QStringLiteral("itemNumber") })
                    data.append(product.toObject().value(key).toString());
                addTexts(product.toObject().value(QStringLiteral("plugin")).toObject());
            }
        }
        data += products.value(QStringLiteral("manufacturers")).toObject().keys();
        for (const QJsonValue &family : products.value(QStringLiteral("families")).toObject())
            addTexts(family.toObject());
    }
    words.addData(data);
    return words;
}

//! The keys of a list of faults beside the test ("screen_walk_<name>.txt"), as faultKey() writes them.
QSet<QString> faultList(const QString &name)
{
    QFile file(StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/screen_walk_%1.txt")).arg(name));
    QSet<QString> keys;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString key = QString::fromUtf8(line).trimmed();
        if (!key.isEmpty() && !key.startsWith(QLatin1Char('#')))
            keys.insert(key);
    }
    return keys;
}

//! The open faults of the walk in \a language, as faultKey() writes them.
QSet<QString> openFaults(const QString &language)
{
    return faultList(QStringLiteral("open_faults.") + language);
}

/*!
 * A fault "view: fault" by where it is, the same in both languages and for
 * every person: its kind and the object paths of its texts, or for a fault
 * of the walk (a dead end) the view without the person and the fault
 * without its details.
 */
QString faultKey(const QString &fault)
{
    static const QRegularExpression path(QStringLiteral("\\(([^() ]+) at -?\\d+,-?\\d+ \\d+x\\d+\\)"));
    const int colon = fault.indexOf(QStringLiteral(": "));
    QString view = fault.left(colon);
    const QString what = fault.mid(colon + 2);
    QStringList paths;
    for (auto match = path.globalMatch(what); match.hasNext();)
        paths.append(match.next().captured(1));
    if (!paths.isEmpty())
        return what.section(QLatin1Char(':'), 0, 0) + QStringLiteral(": ") + paths.join(QStringLiteral(" | "));
    for (const Person &person : c_people)
        view.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(person.name)), QStringLiteral("*"));
    return view + QStringLiteral(": ") + what.section(QLatin1Char(':'), 0, 0);
}

} // namespace

class TestScreenWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // One function per language: Qt Test bounds each function's time, all its rows together.
    void everyScreenInEnglish() { everyScreen(QStringLiteral("en_GB")); }
    void everyScreenInFrench() { everyScreen(QStringLiteral("fr_FR")); }

private:
    void everyScreen(const QString &language);

    XServer m_server;
};

void TestScreenWalk::initTestCase()
{
    QVERIFY2(m_server.start(1920, 1080), qPrintable(m_server.errors()));
}

void TestScreenWalk::everyScreen(const QString &language)
{
    const QString folder = QDir(StationTest::buildPath(QStringLiteral(STATION_TEST_BUILD_FOLDER)))
                               .filePath(QStringLiteral("screen-walk/") + language);
    Walk walk(language, folder, m_server.display());
    QVERIFY(walk.prepare());
    QVERIFY(walk.start());
    const QSet<QString> english = untranslatedTexts(language);
    QVERIFY(language == QLatin1String("en_GB") || english.size() > 1000);
    walk.walker().setUntranslatedTexts(english);
    const StationTest::ScreenLanguage words = screenLanguage(language);
    QVERIFY(!words.language().isEmpty());
    walk.walker().setLanguage(words);
    // Texts the station shows as they are on purpose: never mended, shown apart in the index.
    const QSet<QString> allowed = faultList(QStringLiteral("allowed"));
    const auto isAllowed = [&allowed](const QString &fault) { return allowed.contains(faultKey(fault)); };
    walk.walker().setAllowed(isAllowed);

    walk.walkLogin();
    for (const Person &person : c_people)
        walk.walkAs(person, person.rights == QLatin1String("F"));

    // What each station wrote goes beside its views, for a fault to be read in its log.
    const auto keepOutput = [](const QString &viewsFolder, const QString &text) {
        QSaveFile file(QDir(viewsFolder).filePath(QStringLiteral("station-output.txt")));
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit();
    };

    QVERIFY(walk.walker().writeIndex());
    QString output = walk.program().output().text();
    QVERIFY(keepOutput(folder, output));
    QVERIFY2(walk.program().terminate(), qPrintable(output.right(4000)));

    // The same station set up to edit sequences for others, in a folder of its own.
    Walk editorStation(language, QDir(folder).filePath(QStringLiteral("editor-station")), m_server.display(),
        Walk::Station::EditorOnly);
    QVERIFY(editorStation.prepare());
    QVERIFY(editorStation.start());
    editorStation.walker().setUntranslatedTexts(english);
    editorStation.walker().setLanguage(words);
    editorStation.walker().setAllowed(isAllowed);
    editorStation.walkEditorStation();
    QVERIFY(editorStation.walker().writeIndex());
    const QString editorOutput = editorStation.program().output().text();
    QVERIFY(keepOutput(QDir(folder).filePath(QStringLiteral("editor-station")), editorOutput));
    QVERIFY2(editorStation.program().terminate(), qPrintable(editorOutput.right(4000)));
    output += editorOutput;

    // The same station at its first start.
    Walk freshStation(language, QDir(folder).filePath(QStringLiteral("fresh-station")), m_server.display(),
        Walk::Station::Fresh);
    QVERIFY(freshStation.prepare());
    QVERIFY(freshStation.start());
    freshStation.walker().setUntranslatedTexts(english);
    freshStation.walker().setLanguage(words);
    freshStation.walker().setAllowed(isAllowed);
    freshStation.walkFreshStation(c_people.last());
    QVERIFY(freshStation.walker().writeIndex());
    const QString freshOutput = freshStation.program().output().text();
    QVERIFY(keepOutput(QDir(folder).filePath(QStringLiteral("fresh-station")), freshOutput));
    QVERIFY2(freshStation.program().terminate(), qPrintable(freshOutput.right(4000)));
    output += freshOutput;

    QStringList missingHelp;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("Failure to open help file")))
            missingHelp.append(line);
    }
    QVERIFY2(missingHelp.isEmpty(), qPrintable(missingHelp.join(QLatin1Char('\n'))));
    // Faults still open are listed beside the test, by where they are; the
    // walk fails on any other, and on a listed one that is gone, so that the
    // list only shrinks as screens are mended.
    const QSet<QString> open = openFaults(language);
    QSet<QString> seen;
    QStringList unlisted;
    for (const QString &fault : walk.walker().faults() + editorStation.walker().faults() + freshStation.walker().faults()) {
        const QString key = faultKey(fault);
        if (allowed.contains(key))
            continue;
        seen.insert(key);
        if (!open.contains(key))
            unlisted.append(fault);
    }
    QStringList keys = seen.values();
    keys.sort();
    QSaveFile list(QDir(folder).filePath(QStringLiteral("open-faults.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write((keys.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    QVERIFY(list.commit());
    QVERIFY2(unlisted.isEmpty(),
        qPrintable(QStringLiteral("%1 fault(s) on %2 views, see %3/index.html:\n%4")
                       .arg(unlisted.size())
                       .arg(walk.walker().views().size())
                       .arg(folder, unlisted.join(QLatin1Char('\n')))));
    QStringList mended = (open - seen).values();
    mended.sort();
    QVERIFY2(mended.isEmpty(),
        qPrintable(QStringLiteral("mended, to be taken off the open faults:\n") + mended.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestScreenWalk)
#include "tst_screen_walk.moc"
