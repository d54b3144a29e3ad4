// station_launch_harness: the station program, plus a remote launch.
//
// Once the workspace is loaded, has reported the station ready after the
// tool whose object id is in STATION_HARNESS_TOOL_ID came up, and the
// sequencer listed its sequences (it is asked to when its list is empty, as
// the information server does before it reports the station ready to a
// remote controller), it asks the
// application for a run of the sequence whose file base name is in
// STATION_HARNESS_SEQUENCE, for the serial number in STATION_HARNESS_SERIAL,
// through the launch handshake, exactly as a launch command from the
// message bus does. On the valid answer it waits for the line "start" on
// its standard input, so that the test knows what the controller saw
// before the run, then starts the run. One line per outcome on standard
// output:
//
//   harness: launch requested <base name> <serial>
//   harness: launch valid <resolved base name>
//   harness: launch invalid <code> <message>
//   harness: sequence started
#include "application.h"
#include "lib_sequencer.h"
#include "startup.h"
#include "station_program.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSocketNotifier>
#include <QString>
#include <QUuid>
#include <QWindow>

#include <cstdio>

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
 * Requests the launch once, when the workspace is loaded and the sequences
 * listed, and starts the run it validates. Lives as long as the application.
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
        connect(application, &Application::deviceConnectionChanged, this, [this](const QUuid &objectId, bool connected) {
            if (objectId != m_toolId)
                return;
            m_toolUp = connected;
            m_toolReady = false;
        });
        connect(application, &Application::workspaceLoadedChanged, this, [this] {
            m_toolReady = m_toolUp;
            requestOnce();
        });
        connect(application, &Application::sigSequenceLaunchValid, this, &RemoteLaunch::start);
        connect(application, &Application::sigSequenceLaunchInvalid, this,
            [](const QString &source, const SequenceLaunchValidation &validation) {
                if (source == c_source)
                    printLine(QStringLiteral("launch invalid %1 %2").arg(validation.errorCode()).arg(validation.errorMessage()));
            });
        requestOnce();
    }

private:
    void requestOnce()
    {
        if (m_requested || !m_application->workspaceLoaded() || !m_toolReady)
            return;
        Sequencer *sequencer = windowSequencer();
        if (!sequencer)
            return;
        if (sequencer->isSequenceFilesSourceModelEmpty()) {
            // The station lists its sequences at start; a request waits for that list.
            if (!m_listing) {
                m_listing = true;
                connect(sequencer, &Sequencer::sigSequencesChanged, this, &RemoteLaunch::requestOnce);
            }
            return;
        }
        m_requested = true;
        printLine(QStringLiteral("launch requested %1 %2").arg(m_baseName, m_serial));
        m_application->requestSequenceLaunchByBaseName(m_baseName, m_serial, 0, c_source);
    }

    void start(const QString &source, const SequenceLaunchValidation &validation)
    {
        if (source != c_source)
            return;
        printLine(QStringLiteral("launch valid %1").arg(validation.resolvedBaseName()));
        m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_input, &QSocketNotifier::activated, this, &RemoteLaunch::readInput);
    }

    void readInput()
    {
        char buffer[64];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count > 0)
            m_pendingInput.append(buffer, int(count));
        if (count <= 0 || m_pendingInput.contains("start\n")) {
            // Started once: a closed input starts the run too, rather than leave it waiting.
            m_input->setEnabled(false);
            m_application->startSequence();
            printLine(QStringLiteral("sequence started"));
        }
    }

    Application *m_application;
    const QString m_baseName;
    const QString m_serial;
    const QUuid m_toolId;
    bool m_toolUp = false;
    bool m_toolReady = false;
    QSocketNotifier *m_input = nullptr;
    QByteArray m_pendingInput;
    bool m_requested = false;
    bool m_listing = false;
};

} // namespace

int main(int argc, char *argv[])
{
    setApplicationCreatedHook([](Application *application) { new RemoteLaunch(application); });
    return runStationProgram(argc, argv);
}
