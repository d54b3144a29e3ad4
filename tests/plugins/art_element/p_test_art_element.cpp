/*
 * Plays a driver whose scripted instructions are DCmdScriptedAnswer commands and whose answers sit
 * in one hash keyed by command name. An incoming instruction goes to record(), which emits
 * sigRecorded(), and then to answerTo(), which looks its name up, so a test has to call
 * setAnswer() before it sends. push(), repeat(), abort() and openOrders() work on the orders that
 * the ScriptedAnswerOwner base holds open. "connect" and its stop also move the link state.
 */
#include "p_test_art_element.h"

#include "d_cmd_scripted_answer.h"
#include <utilities/tools/d_utilities_versions.h>

namespace ArtTestElement {

PTestArtElement::PTestArtElement(const QUuid &objectUuid, QObject *parent)
    : DAbstractPlugin(QUuid(QStringLiteral("{7e3b52c4-1f0a-4d7e-9b6c-a2d41c8f5e37}")),
        QStringLiteral("Test ART Controller Element"), IPlugin::Driver,
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectUuid, parent)
{
    setProperty(QStringLiteral("typeName"), QString(), false);
}

PTestArtElement::~PTestArtElement() = default;

IPlugin *PTestArtElement::createInstance(const QUuid &objectUuid) const
{
    return new PTestArtElement(objectUuid, nullptr);
}

const char *PTestArtElement::pluginSubTypeName() const
{
    return "";
}

void PTestArtElement::initPluginCommands()
{
    initAbstractCommands();
    const QList<QPair<QString, QString>> names {
        { QStringLiteral("connect"), QStringLiteral("disconnect") },
        { QStringLiteral("addTool"), QString() },
        { QStringLiteral("checkStatus"), QStringLiteral("stopCheckStatus") },
        { QStringLiteral("listenEvents"), QStringLiteral("stopListenEvents") },
        { QStringLiteral("addPoint"), QString() },
        { QStringLiteral("deletePoint"), QString() },
        { QStringLiteral("resetPoints"), QString() },
        { QStringLiteral("loadPoints"), QString() },
        { QStringLiteral("setTarget"), QString() },
        { QStringLiteral("setValues"), QString() },
    };
    // The element is each command's parent, and that is where DCmdScriptedAnswer::owner() looks
    // for the script; under a parent of another kind executeTheCommand() would return false.
    for (const auto &name : names)
        declareInstructionCommand(new DCmdScriptedAnswer(name.first, name.second, QVariantMap(), this));
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

// The last call for a name wins, whatever its selector. A delayed answer already under way keeps
// the map it was given.
void PTestArtElement::setAnswer(const QString &command, const QVariant &selector, const QVariantMap &answer)
{
    Q_UNUSED(selector)
    m_answers.insert(command, answer);
}

void PTestArtElement::clearAnswers()
{
    m_answers.clear();
}

QVariantMap PTestArtElement::answerTo(const QString &command, const QVariantMap &parameters)
{
    Q_UNUSED(parameters)
    if (command == QLatin1String("connect")) {
        // Done before the table is read, so "connect" brings the link up even when its scripted
        // answer is an error.
        setLinkUp(true);
        if (!m_answers.contains(command))
            return { { QStringLiteral("replies"), QVariantList { QVariantMap { { QStringLiteral("connected"), true } } } } };
    }
    // A name without an entry gives an empty map, which the command takes as no answer.
    return m_answers.value(command);
}

void PTestArtElement::record(const QString &command, const QVariantMap &parameters, int replyTimeout)
{
    emit sigRecorded(command, parameters, replyTimeout);
}

// Reached through stopReceived() only: an "connect" order ended by abort() does not come here.
void PTestArtElement::orderStopped(const QString &command)
{
    if (command == QLatin1String("connect"))
        setLinkUp(false);
}

int PTestArtElement::push(const QString &command, const QVariantMap &reply)
{
    // This class keeps the default tracksEveryOpenOrder(), so one-shot orders are not listed and a
    // push on them returns 0.
    return pushOnOpenOrders(command, reply);
}

int PTestArtElement::repeat(const QString &command)
{
    return repeatOnOpenOrders(command);
}

int PTestArtElement::abort(const QString &command)
{
    return endOpenOrders(command, false);
}

int PTestArtElement::openOrders(const QString &command) const
{
    return countOpenOrders(command);
}

void PTestArtElement::setLinkUp(bool up)
{
    // The base keeps its connection state behind a private slot, which a
    // driver's worker reaches; this element has no worker, so it calls it by name.
    QMetaObject::invokeMethod(this, "sltPluginConnexionChanged", Qt::DirectConnection, Q_ARG(bool, up));
}

} // namespace ArtTestElement
