/*
 * Takes the place of the application in QML tests: requests such as a reboot or a save are written
 * down as text with their arguments and not carried out. Log lines, script calls and the other
 * recorded calls go to three separate lists, each with its own change signal and clearing method.
 * Function modes do have behaviour, as a stack that setFunctionMode() and quitFunctionMode()
 * change and resetScreens() empties.
 */
#include <station/controls/tests/fake_application.h>

#include <QDebug>
#include <QFileInfo>

namespace StationQmlTest {

FakeApplication::FakeApplication(QObject *parent)
    : QObject(parent)
{
}

void FakeApplication::log(const QString &message)
{
    qInfo().noquote() << "[-- GUI --] :" << message;
    m_logLines.append(message);
    emit logLinesChanged();
}

void FakeApplication::clearLog()
{
    m_logLines.clear();
    emit logLinesChanged();
}

QString FakeApplication::addScriptFile(const QString &path)
{
    m_scriptCalls.append(QStringLiteral("addScriptFile(%1)").arg(path));
    emit scriptCallsChanged();
    // Only the name is returned: "/tmp/a.js" gives "a.js". The path is taken as text, so the file
    // need not exist.
    return QFileInfo(path).fileName();
}

QString FakeApplication::addScriptDataFile(const QString &path)
{
    m_scriptCalls.append(QStringLiteral("addScriptDataFile(%1)").arg(path));
    emit scriptCallsChanged();
    return QFileInfo(path).fileName();
}

void FakeApplication::clearScriptCalls()
{
    m_scriptCalls.clear();
    emit scriptCallsChanged();
}

void FakeApplication::record(const QString &call)
{
    m_calls.append(call);
    emit callsChanged();
}

void FakeApplication::clearCalls()
{
    m_calls.clear();
    emit callsChanged();
}

bool FakeApplication::setFunctionMode(int mode)
{
    // Recorded before the decision, so a refused request can be seen as well.
    record(QStringLiteral("setFunctionMode(%1)").arg(mode));
    if (!m_acceptFunctionModes)
        return false;
    m_modes.append(mode);
    emit functionModeChanged();
    return true;
}

bool FakeApplication::quitFunctionMode(int mode)
{
    record(QStringLiteral("quitFunctionMode(%1)").arg(mode));
    // Modes end in reverse order: after 1 and then 2, quitting 1 is refused until 2 has been quit.
    if (m_modes.isEmpty() || m_modes.last() != mode)
        return false;
    m_modes.removeLast();
    emit functionModeChanged();
    return true;
}

void FakeApplication::resetScreens()
{
    m_modes.clear();
    m_acceptFunctionModes = true;
    emit functionModeChanged();
    // Comes last, so the record is empty when a test begins.
    clearCalls();
}

void FakeApplication::quitApplication(int closingMode)
{
    record(QStringLiteral("quitApplication(%1)").arg(closingMode));
}

void FakeApplication::doReboot() { record(QStringLiteral("doReboot()")); }
void FakeApplication::doShutdown() { record(QStringLiteral("doShutdown()")); }
void FakeApplication::sltCloseApplication() { record(QStringLiteral("sltCloseApplication()")); }
void FakeApplication::quitProgram() { record(QStringLiteral("quitProgram()")); }
void FakeApplication::sltFinalizeShutdown() { record(QStringLiteral("sltFinalizeShutdown()")); }
void FakeApplication::runSaveConfigPages() { record(QStringLiteral("runSaveConfigPages()")); }
void FakeApplication::saveConfigurationToFile() { record(QStringLiteral("saveConfigurationToFile()")); }

void FakeApplication::notifyError(const QString &message)
{
    record(QStringLiteral("notifyError(%1)").arg(message));
}

void FakeApplication::notifySuccess(const QString &message)
{
    record(QStringLiteral("notifySuccess(%1)").arg(message));
}

int FakeApplication::getCpuTemp()
{
    record(QStringLiteral("getCpuTemp()"));
    return m_cpuTemp;
}

int FakeApplication::getIndexOfPage(const QString &pageName) const
{
    for (int i = 0; i < m_mainTilePagesModel.size(); ++i) {
        if (m_mainTilePagesModel.at(i).toMap().value(QStringLiteral("name")).toString() == pageName)
            return i;
    }
    // No page has this name, or the model is empty.
    return -1;
}

} // namespace StationQmlTest
