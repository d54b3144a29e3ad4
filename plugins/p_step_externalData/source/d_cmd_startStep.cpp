/*
 * Finds the newest data file matching a folder and a name pattern, optionally runs it through a
 * Python script, and turns its ";"-separated lines into rows stored in a sequence parameter.
 * executeTheCommand() reads the settings and asks for the sequence parameters;
 * cmdRcvSeqParameters() fills the tags with them and picks m_dataFile; entering PsProcessing then
 * parses that file, or the script's output. Success, and failure once the timer exists, go through
 * m_finishTimer, whose timeout reports the outcome held in doneOk() and m_errorMessage. A skip
 * bypasses the timer and reports at once.
 */
#include "d_cmd_startStep.h"

#include "external_data_states_machine.h"

#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>
#include <utilities/json/json_tools.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScxmlStateMachine>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace ExternalDataStep {

// The placeholder takes the suffix of the data file: "report.xlsx" is handed to the script as
// "input_data.xlsx".
const QString DCmdStartStep::c_inputFileName = QStringLiteral("input_data.%1");
const QString DCmdStartStep::c_outputFileName = QStringLiteral("output_data.csv");
const QString DCmdStartStep::c_exceptionsFileName = QStringLiteral("exceptions.json");
const QString DCmdStartStep::c_customerConfigFileName = QStringLiteral("config_ravik.json");

namespace {

const QString c_separator = QStringLiteral(";");
const QString c_waitingState = QStringLiteral("PsWaitingForSequenceParameters");
const QString c_pathNotFound = QStringLiteral("ERROR: Data file path is not found");
const QString c_notInMemory = QStringLiteral("ERROR: Failure to include processed data in the memory");

//! The text replaceTagsInText() puts in place of \a value.
QString tagText(const QVariant &value)
{
    // A boolean would otherwise turn into "true" or "false"; fillTags() has to check the very text
    // that will stand in the path.
    if (value.type() == QVariant::Bool)
        return value.toBool() ? QStringLiteral("OK") : QStringLiteral("NOK");
    return value.toString();
}

} // namespace

DCmdStartStep::DCmdStartStep(const QVariantMap &parameters, QObject *parent)
    : DAbstractStepCommand(QStringLiteral("External data step"), parameters, parent)
{
    setStatesMachine(QSharedPointer<QScxmlStateMachine>(new ExternalDataStatesMachine));
    // The handlers are in place before startStatesMachine(), so that no state is entered
    // unnoticed.
    onStateEntered(QStringLiteral("PsProcessing"), [this] { onProcessingEntered(); });
    onStateEntered(QStringLiteral("PsFailure"), [this] { onFailureEntered(); });
    onStateEntered(QStringLiteral("PsSuccess"), [this] { onSuccessEntered(); });
    startStatesMachine();
    declareStepSpecialCommand(
        QStringLiteral("UpdateSequenceParameters"), [this](const QVariantMap &data) { cmdRcvSeqParameters(data); });
    declareStepSpecialCommand(QStringLiteral("skipStep"), [this](const QVariantMap &data) { cmdSkip(data); });
    declareStepSpecialCommand(QStringLiteral("skipAction"), [this](const QVariantMap &data) { cmdSkip(data); });
}

DCmdStartStep::DCmdStartStep(QObject *parent)
    : DCmdStartStep(QVariantMap(), parent)
{
}

// The runner is a child of this object and would be deleted by the QObject destructor; taking its
// parent away leaves the deletion to deleteLater().
DCmdStartStep::~DCmdStartStep()
{
    if (m_script) {
        releaseScript();
        // The runner's worker may still be ending its process: the runner
        // goes from the event loop, not from under its own signals.
        m_script->setParent(nullptr);
        m_script->deleteLater();
    }
    if (m_finishTimer) {
        m_finishTimer->stop();
        delete m_finishTimer;
    }
}

// The clone shares the parent but starts with its own chart and without a file, script or timer.
QSharedPointer<ICommand> DCmdStartStep::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartStep>(new DCmdStartStep(parameters, parent()));
}

bool DCmdStartStep::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readStepIdAndFlags();
    m_saveIn = getParameterValue(QStringLiteral("saveIn")).toString();
    m_skippedLines = getParameterValue(QStringLiteral("skippedLines"), 0).toInt();

    sendUpdateSequenceParameters();

    const QVariantList actionMaps = readActionMaps();
    m_actionsCount = actionMaps.size();
    for (const QVariant &element : actionMaps) {
        const QVariantMap action = element.toMap();
        // Positions count from 1 and columns from 0, so position 3 labels column 2. An action
        // without a position lands on -1, which parseCsvFile() does not look up.
        m_columnLabels.insert(action.value(QStringLiteral("position")).toInt() - 1,
            action.value(QStringLiteral("label")).toString());
    }
    m_fileName = getParameterValue(QStringLiteral("fileName")).toString();
    m_folder = getParameterValue(QStringLiteral("folder")).toString();

    // Created before the check below, because reportFailure() takes its delayed path only when the
    // timer exists.
    m_finishTimer = new QTimer(this);
    m_finishTimer->setSingleShot(true);
    // Precise, so that the report never comes before the operator could see the outcome.
    m_finishTimer->setTimerType(Qt::PreciseTimer);
    m_finishTimer->setInterval(c_finishDelayMs);
    connect(m_finishTimer, &QTimer::timeout, this, &DCmdStartStep::onFinishTimeout);

    if (!m_fileName.isEmpty() && !m_folder.isEmpty())
        submitChartEvent(QStringLiteral("TrWaitForResults"));
    else
        reportFailure(QStringLiteral("ERROR: Data file is empty"));
    return true;
}

bool DCmdStartStep::finishTheCommand(bool &done)
{
    // The script is stopped before the timer: should stopping it raise a report that starts the
    // timer, the next lines cancel that too. A report still waiting for its delay is dropped.
    if (m_script) {
        qDebug().noquote() << "finishTheCommand: Ensuring Python script is stopped";
        m_script->stopExecution();
    }
    if (m_finishTimer && m_finishTimer->isActive())
        m_finishTimer->stop();
    return DAbstractStepCommand::finishTheCommand(done);
}

// ------------------------------------------------------------ sequence parameters

void DCmdStartStep::cmdRcvSeqParameters(const QVariantMap &data)
{
    // The same command also arrives after other updates of the parameters; outside the waiting
    // state it must not choose a file again.
    if (!statesMachine() || !statesMachine()->isActive(c_waitingState))
        return;
    sendStepStarted(m_actionsCount);
    if (!data.contains(QStringLiteral("parameters")))
        return;
    // setUpScript() has reported its own failure when it returns false, so there is nothing to add
    // here. An empty "preprocess" means that the data file is parsed as it is.
    if (!getParameterValue(QStringLiteral("preprocess")).toString().isEmpty() && !setUpScript())
        return;

    const QVariantMap params = data.value(QStringLiteral("parameters")).toMap();
    QString folderPath;
    if (!fillTags(m_folder, params, folderPath)) {
        reportFailure(c_pathNotFound, QStringLiteral("a sequence parameter leads out of ") + m_folder);
        return;
    }
    const QDir folder(folderPath);
    // The empty path is tested apart because QDir takes it for the current directory, which
    // exists.
    if (folderPath.isEmpty() || !folder.exists()) {
        reportFailure(c_pathNotFound, folderPath);
        return;
    }
    QString pattern;
    if (!fillTags(m_fileName, params, pattern)) {
        reportFailure(c_pathNotFound, QStringLiteral("a sequence parameter leads out of ") + m_fileName);
        return;
    }
    // The filled name serves as a wildcard filter, so "SN1*.csv" may match several files.
    // QDir::Time sorts the latest modified first, and that one is taken.
    const QFileInfoList files = folder.entryInfoList({ pattern }, QDir::Files, QDir::Time);
    if (files.isEmpty()) {
        reportFailure(QStringLiteral("ERROR: Data file is not found"), addLastPathSepIfNeeded(folderPath) + pattern);
        return;
    }
    m_dataFile = files.first();
    submitChartEvent(QStringLiteral("TrStartProcessing"));
}

// Fills the tags of text from params, or returns false and leaves filled alone when a value would
// change the folder level: "SN1" is accepted, "a/b" and ".." are refused. Just the values are
// checked; separators written in the setting itself are allowed.
bool DCmdStartStep::fillTags(const QString &text, const QVariantMap &params, QString &filled)
{
    static const QRegularExpression tag(QStringLiteral("\\{\\{(.*?)\\}\\}"));
    QRegularExpressionMatchIterator it = tag.globalMatch(text);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        // A tag without a parameter brings in no value to check.
        if (!params.contains(name))
            continue;
        const QString value = tagText(params.value(name));
        if (value.contains(QLatin1Char('/')) || value.contains(QLatin1Char('\\')) || value == QLatin1String(".."))
            return false;
    }
    filled = replaceTagsInText(text, params);
    return true;
}

// Checks the archive, creates the runner and connects it, without starting it;
// runPreprocessingScript() does that later. Each false return comes after a reportFailure().
bool DCmdStartStep::setUpScript()
{
    const QDir scripts(getParameterValue(QStringLiteral("scriptsPath")).toString());
    if (!scripts.exists()) {
        reportFailure(QStringLiteral("ERROR: Cannot find preprocessing scripts path"), scripts.absolutePath());
        return false;
    }
    // cleanPath() resolves the ".." parts before the comparison: with scripts in "/seq/scripts",
    // "../x.script" becomes "/seq/x.script" and fails the prefix test. The closing separator in
    // that test also keeps out a sibling such as "/seq/scripts2".
    const QString archivePath =
        QDir::cleanPath(scripts.absoluteFilePath(getParameterValue(QStringLiteral("preprocess")).toString()));
    // The archive is one of the sequence's own scripts: a name that climbs
    // out of their folder finds none.
    const bool inScripts = archivePath.startsWith(addLastPathSepIfNeeded(QDir::cleanPath(scripts.absolutePath())));
    const QFileInfo archive(archivePath);
    if (!inScripts || !archive.isFile()) {
        reportFailure(QStringLiteral("ERROR: Cannot find preprocessing script file"), archivePath);
        return false;
    }
    if (archive.suffix().toLower() != QLatin1String("script")) {
        reportFailure(QStringLiteral("ERROR: Invalid preprocessing script file"), archivePath);
        return false;
    }
    m_script = new DPythonScript(this);
    if (!m_script) {
        reportFailure(QStringLiteral("ERROR: Failure to create instance to compute script"));
        return false;
    }
    m_script->setScriptPath(archive.absoluteFilePath());
    if (!m_script->isValid()) {
        reportFailure(m_script->errorMessage());
        delete m_script;
        return false;
    }
    connect(m_script, &DPythonScript::errorOccurred, this, &DCmdStartStep::onScriptError);
    connect(m_script, &DPythonScript::executionFinished, this, [this](bool success, const QString &) {
        onScriptFinished(success);
    });
    connect(m_script, &DPythonScript::progressChanged, this, &DCmdStartStep::onScriptProgress);

    // Both paths stay empty unless the customised mode is on and its folder exists;
    // runPreprocessingScript() then passes neither file's settings on.
    m_exceptionsFilePath.clear();
    m_customerConfigFilePath.clear();
    const QString configPath = getParameterValue(QStringLiteral("configDirectoryAbsPath")).toString();
    const QDir config(configPath);
    if (getParameterValue(QStringLiteral("isRavikCustom"), false).toBool() && !configPath.isEmpty() && config.exists()) {
        m_exceptionsFilePath = config.absoluteFilePath(c_exceptionsFileName);
        m_customerConfigFilePath = config.absoluteFilePath(c_customerConfigFileName);
    }
    return true;
}

// ------------------------------------------------------------------ processing

void DCmdStartStep::onProcessingEntered()
{
    // With a script the outcome comes later, through onScriptFinished() or onScriptError();
    // without one it is known before this method returns.
    if (m_script) {
        runPreprocessingScript();
        return;
    }
    setDoneOk(parseCsvFile(m_dataFile.absoluteFilePath()));
    if (doneOk())
        submitChartEvent(QStringLiteral("TrSucess"));
    else
        reportFailure(c_notInMemory, m_dataFile.absoluteFilePath());
}

void DCmdStartStep::runPreprocessingScript()
{
    if (!m_script || !m_script->isValid())
        return;
    const QDir working(m_script->extractionDirectory());
    const QString inputPath = working.absoluteFilePath(c_inputFileName.arg(m_dataFile.suffix()));
    m_outputPath = working.absoluteFilePath(c_outputFileName);
    // QFile::copy() does not overwrite, so an input left from an earlier run would make it fail.
    // An old output has to go too, or it could be parsed as the result of this run.
    for (const QString &path : { inputPath, m_outputPath })
        if (QFile::exists(path))
            QFile::remove(path);

    if (!QFile::copy(m_dataFile.absoluteFilePath(), inputPath)) {
        reportFailure(QStringLiteral("ERROR: Failure to prepare data file to process script"),
            QStringLiteral("copying ") + m_dataFile.absoluteFilePath() + QStringLiteral(" to ") + inputPath);
        return;
    }

    QVariantMap arguments;
    // Looked up again at the time of the run: each file is optional, and its arguments are left
    // out when it is not there.
    if (!m_exceptionsFilePath.isEmpty() && QFileInfo(m_exceptionsFilePath).isFile())
        arguments.insert(QStringLiteral("exceptions_file"), m_exceptionsFilePath);
    QJsonObject customer;
    if (!m_customerConfigFilePath.isEmpty() && QFileInfo(m_customerConfigFilePath).isFile()
        && JsonTools::readFile(m_customerConfigFilePath, customer)) {
        // Going through QVariant also accepts a mode written as a number, for which
        // QJsonValue::toString() would give an empty string.
        const QString mode = customer.value(QStringLiteral("workstation_mode")).toVariant().toString();
        if (!mode.isEmpty())
            arguments.insert(QStringLiteral("workstation_mode"), mode);
        // The file holds a whole percentage: 85 is passed as 0.85, which an integer division would
        // turn into 0. A missing value, a text or a fraction such as 85.5 falls back to the
        // default.
        const int factor = customer.value(QStringLiteral("control_torque_factor")).toInt(c_defaultTorqueFactor);
        arguments.insert(QStringLiteral("control_torque_factor"), factor / 100.0);
    }
    m_script->executeScript(arguments);
}

void DCmdStartStep::onScriptProgress(int percentage)
{
    sendStepEvent(QStringLiteral("stepReturn"), { { QStringLiteral("progress"), percentage } });
}

void DCmdStartStep::onScriptError(DPythonScript::ErrorType, const QString &text)
{
    reportFailure(QStringLiteral("Script error: ") + text);
}

void DCmdStartStep::onScriptFinished(bool success)
{
    setDoneOk(success);
    if (!success) {
        reportFailure(QStringLiteral("ERROR: Failure to process data"), m_script ? m_script->errorMessage() : QString());
        return;
    }
    // The script's success is not enough: the outcome is overwritten by whether its output can be
    // read.
    setDoneOk(parseCsvFile(m_outputPath));
    if (doneOk()) {
        qDebug().noquote() << QStringLiteral("Conversion réussie :") << m_outputPath;
        submitChartEvent(QStringLiteral("TrSucess"));
    } else {
        reportFailure(c_notInMemory);
    }
}

// ------------------------------------------------------------- the data text

bool DCmdStartStep::parseCsvFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        reportFailure(QStringLiteral("ERROR: Cannot open csv file"), path);
        return false;
    }
    m_dataRows.clear();

    QTextStream stream(&file);
    QStringList header;
    QList<QStringList> lines;
    int passed = 0;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        // Blank lines are passed over before the counting, so they do not use up any of the
        // skipped lines.
        if (line.isEmpty())
            continue;
        // Tested before the skipping, so a title line without ";" makes the file fail even among
        // the lines to be skipped.
        if (!line.contains(c_separator)) {
            reportFailure(QStringLiteral("ERROR: Csv file is not in the correct format"));
            return false;
        }
        const QStringList fields = line.split(c_separator);
        if (passed < m_skippedLines) {
            // A single skipped line is taken as the column names; with none or several, the
            // columns are known by number.
            if (m_skippedLines == 1)
                header = fields;
            ++passed;
            continue;
        }
        lines.append(fields);
    }

    // The widest line sets the number of columns, so fields beyond the header are kept under their
    // index.
    int columns = header.size();
    for (const QStringList &fields : qAsConst(lines))
        columns = std::max(columns, int(fields.size()));
    QStringList names;
    for (int i = 0; i < columns; ++i) {
        const QString name = i < header.size() ? header.at(i) : QString();
        // The header "Ref;;Torque" gives the names "Ref", "1" and "Torque".
        names.append(name.isEmpty() ? QString::number(i) : name);
    }
    for (const QStringList &fields : qAsConst(lines)) {
        QVariantMap row;
        for (int i = 0; i < columns; ++i) {
            // A short line still names every column: its missing fields are empty.
            const QString value = i < fields.size() ? fields.at(i) : QStringLiteral("");
            // A labelled column is stored twice, under its label and its name: with label "Part"
            // at position 1 and header "Ref;Torque", the line "A1;12" gives Part=A1, Ref=A1,
            // Torque=12. When two columns use the same key, the one further right wins.
            const auto label = m_columnLabels.constFind(i);
            if (label != m_columnLabels.constEnd())
                row.insert(label.value(), value);
            row.insert(names.at(i), value);
        }
        m_dataRows.append(row);
    }
    return true;
}

// ------------------------------------------------------------------ outcomes

void DCmdStartStep::onSuccessEntered()
{
    // The rows go out before the delay starts, so they are sent ahead of the final report. Without
    // a saveIn they are not stored.
    if (!m_saveIn.isEmpty())
        sendUpdateSequenceParameters({ { m_saveIn, m_dataRows } });
    if (m_finishTimer && !m_finishTimer->isActive())
        m_finishTimer->start();
}

void DCmdStartStep::onFailureEntered()
{
    setDoneOk(false);
    // A timer that is already running is left alone, as starting it again would lengthen the
    // delay.
    if (m_finishTimer && !m_finishTimer->isActive())
        m_finishTimer->start();
}

// Keeps the message for the operator and logs it with the detail, which is not shown to them. The
// chart is told directly just when no timer exists yet, that is before executeTheCommand() has
// created it.
void DCmdStartStep::reportFailure(const QString &message, const QString &detail)
{
    m_errorMessage = message;
    if (detail.isEmpty())
        D_LOG(critical) << message;
    else
        D_LOG(critical) << message + QStringLiteral(": ") + detail;
    // A burst of failures is reported once, after the last.
    if (m_finishTimer)
        m_finishTimer->start();
    else
        submitChartEvent(QStringLiteral("TrFailure"));
}

void DCmdStartStep::onFinishTimeout()
{
    if (!doneOk())
        sendStepEvent(QStringLiteral("stepReturn"),
            { { QStringLiteral("message"), m_errorMessage }, { QStringLiteral("isError"), true } });
    // One status covers all the actions: the file is read as a whole or not at all.
    const QVariantMap returns = sendActionMapEvents(finalReturns(), doneOk() ? c_statusDone : c_statusFailed);
    if (doneOk())
        sendStepFinished(returns);
    submitChartEvent(QStringLiteral("TrStepFinished"));
}

void DCmdStartStep::cmdSkip(const QVariantMap &data)
{
    if (!isOwnStep(data))
        return;
    setDoneOk(false);
    if (m_script) {
        qDebug().noquote() << "Stopping Python script execution due to step interruption";
        releaseScript();
    }
    // Stopped after releaseScript(), because the script's signals are still connected while it is
    // being stopped and could start the timer. Left running, it would send the action events a
    // second time.
    if (m_finishTimer && m_finishTimer->isActive())
        m_finishTimer->stop();
    sendStepFinished(sendActionMapEvents(finalReturns(), c_statusFailed));
}

// Stops and disconnects the runner but does not delete it; m_script stays set, so the destructor
// can call this again after a skip and then dispose of the object.
void DCmdStartStep::releaseScript()
{
    if (!m_script)
        return;
    m_script->stopExecution();
    // The stopped run still reports its end: the step has ended already and
    // must not report a failure after its "stepFinished".
    disconnect(m_script, nullptr, this, nullptr);
}

} // namespace ExternalDataStep
