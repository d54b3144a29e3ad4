// station_launch_harness: the station program, plus a remote launch.
//
// Once the workspace is loaded, has reported the station ready after the
// tool whose object id is in STATION_HARNESS_TOOL_ID came up, and the
// sequencer listed its sequences (it is asked to when its list is empty, as
// the information server does before it reports the station ready to a
// remote controller), it says so and waits for the line "launch" on its
// standard input, so that the test knows what the controller saw before
// the run. It then asks the application for a run of the sequence whose
// file base name is in STATION_HARNESS_SEQUENCE, for the serial number in
// STATION_HARNESS_SERIAL, through the launch handshake, exactly as a launch
// command from the message bus does. The station starts a valid launch's
// run on its own; the harness tells when its first step began. One line
// per outcome on standard output:
//
//   harness: ready to launch
//   harness: launch requested <base name> <serial>
//   harness: launch valid <resolved base name>
//   harness: launch invalid <code> <message>
//   harness: sequence started
#include <access_management/access_control_manager.h>
#include <station/shell/application/application.h>
#include <station/production/launch_controller.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/controller/lib_sequencer.h>
#include <station/shell/startup.h>
#include <station/shell/tests/process/test_users.h>
#include <station/shell/station_program.h>
#include <station/workplace/workplace_controller.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSocketNotifier>
#include <QString>
#include <QUuid>
#include <QWindow>

#include <cstdio>
#include <utility>

#include <unistd.h>

namespace {

const QString c_source = QStringLiteral("mqtt:harness");

void printLine(const QString &line)
{
    const QByteArray text = QByteArrayLiteral("harness: ") + line.toUtf8() + '\n';
    std::fputs(text.constData(), stdout);
    std::fflush(stdout);
}

//! The sequencer the main window works with, once main.qml is loaded.
Sequencer *windowSequencer()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (QQmlEngine *engine = qmlEngine(window))
            return qobject_cast<Sequencer *>(engine->rootContext()->contextProperty(QStringLiteral("sequencer")).value<QObject *>());
    }
    return nullptr;
}

/*!
 * Requests the launch once, when the workspace is loaded, the sequences
 * listed and the test said so, and tells when the run the station starts
 * began its first step. Lives as long as the application.
 */
class RemoteLaunch : public QObject
{
public:
    explicit RemoteLaunch(Application *application)
        : QObject(application)
        , m_application(application)
        , m_baseName(qEnvironmentVariable("STATION_HARNESS_SEQUENCE"))
        , m_serial(qEnvironmentVariable("STATION_HARNESS_SERIAL"))
        , m_toolId(qEnvironmentVariable("STATION_HARNESS_TOOL_ID"))
    {
        // The workspace tells of its state after every initialisation of its instances:
        // only a report after the tool came up covers the tool's own.
        connect(application->workplaceController(), &WorkplaceController::deviceConnectionChanged, this, [this](const QUuid &objectId, bool connected) {
            if (objectId != m_toolId)
                return;
            m_toolUp = connected;
            m_toolReady = false;
        });
        connect(application, &Application::workspaceLoadedChanged, this, [this] {
            m_toolReady = m_toolUp;
            announceOnce();
        });
        connect(application->launchController(), &LaunchController::sigSequenceLaunchValid, this,
            [](const QString &source, const SequenceLaunchValidation &validation) {
                if (source == c_source)
                    printLine(QStringLiteral("launch valid %1").arg(validation.resolvedBaseName()));
            });
        connect(application->launchController(), &LaunchController::sigSequenceLaunchInvalid, this,
            [](const QString &source, const SequenceLaunchValidation &validation) {
                if (source == c_source)
                    printLine(QStringLiteral("launch invalid %1 %2").arg(validation.errorCode()).arg(validation.errorMessage()));
            });
        announceOnce();
    }

private:
    void announceOnce()
    {
        if (m_sequencer || !m_application->workspaceLoaded() || !m_toolReady)
            return;
        Sequencer *sequencer = windowSequencer();
        if (!sequencer)
            return;
        if (sequencer->isSequenceFilesSourceModelEmpty()) {
            // The station lists its sequences at start; a request waits for that list.
            if (!m_listing) {
                m_listing = true;
                connect(sequencer, &Sequencer::sigSequencesChanged, this, &RemoteLaunch::announceOnce);
            }
            return;
        }
        m_sequencer = sequencer;
        // A remote launch meets a station whose operator is logged in: with
        // nobody logged in, the login panel stays open and holds the run as
        // soon as production begins.
        if (!logInOperator()) {
            printLine(QStringLiteral("operator login failed"));
            return;
        }
        printLine(QStringLiteral("ready to launch"));
        m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_input, &QSocketNotifier::activated, this, &RemoteLaunch::readInput);
    }

    //! Logs in an operator holding the right "O", as a login command of the message bus does.
    static bool logInOperator()
    {
        return StationTest::loadTestUsers()
            && AccessControlManager::getInstance(QString())->setUserFromId(StationTest::c_operatorNumber);
    }

    void readInput()
    {
        char buffer[64];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count > 0)
            m_pendingInput.append(buffer, int(count));
        // A closed input launches too, rather than leave the station waiting.
        if (count > 0 && !m_pendingInput.contains("launch\n"))
            return;
        m_input->setEnabled(false);
        // The run's sequence is made during the launch's preparation.
        connect(m_sequencer, &Sequencer::sigSequenceChanged, this, &RemoteLaunch::watchSequence);
        printLine(QStringLiteral("launch requested %1 %2").arg(m_baseName, m_serial));
        m_application->launchController()->requestSequenceLaunchByBaseName(m_baseName, m_serial, 0, c_source);
    }

    void watchSequence()
    {
        DGuiSequence *sequence = m_sequencer->currentSequence();
        if (!sequence || sequence == m_sequence)
            return;
        m_sequence = sequence;
        connect(sequence, &DGuiSequence::sigStepStarted, this, [this] {
            if (std::exchange(m_startReported, true))
                return;
            printLine(QStringLiteral("sequence started"));
        });
    }

    Application *m_application;
    const QString m_baseName;
    const QString m_serial;
    const QUuid m_toolId;
    bool m_toolUp = false;
    bool m_toolReady = false;
    QPointer<Sequencer> m_sequencer;
    QPointer<DGuiSequence> m_sequence;
    QSocketNotifier *m_input = nullptr;
    QByteArray m_pendingInput;
    bool m_listing = false;
    bool m_startReported = false;
};

} // namespace

int main(int argc, char *argv[])
{
    setApplicationCreatedHook([](Application *application) { new RemoteLaunch(application); });
    return runStationProgram(argc, argv);
}
