/*
 * Decides whether a sequence may be launched, then guards its tools while it runs. A request is
 * reduced to a base name, passed through an ordered chain of checks and answered by a valid or an
 * invalid signal that carries the requesting source. The tool check does more than give a verdict:
 * it rebuilds m_sequenceTools and m_expiredTools and connects the tools' signals to the step
 * slots. Those slots match that set against m_currentStepTools to pause or resume the run, so the
 * tool check has to come before any question about a step's readiness.
 */
#include <sequencer/controller/lib_sequencer.h>
#include <utilities/json/json_tools.h>

#include <sequencer/run/d_abstract_gui.h>
#include <plugins_management/plugin/d_element.h>
#include <sequencer/run/d_gui_sequence.h>
#include <utilities/logging/d_utilities_log.h>
#include <plugins_management/plugin/i_plugins_manager.h>
#include <sequencer/sequencer_errors.h>
#include <utilities/io/zip_archive.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString c_keyName = QStringLiteral("name");
const QString c_keyConnected = QStringLiteral("connected");
const QString c_keyExpiredOn = QStringLiteral("expiredOn");
const QString c_keyExpired = QStringLiteral("expired");
const QString c_keyUnavailable = QStringLiteral("unavailable");
const QString c_keyObjectId = QStringLiteral("objectId");
const QString c_keyLabel = QStringLiteral("label");
const QString c_keyTools = QStringLiteral("tools");
const QString c_keyMainTool = QStringLiteral("tool");
const QString c_keyType = QStringLiteral("type");

// Matched against the start of a request's source; a hit makes a plain start on a pending run a
// refusal.
const QString c_mqttSourcePrefix = QStringLiteral("mqtt:");
const QString c_photoInputStepType = QStringLiteral("photoInput");
const QString c_labelPrintStepType = QStringLiteral("labelPrint");
const QString c_keyLabelParameters = QStringLiteral("labelParameters");
const QString c_pausedStatus = QStringLiteral("paused");

/*
 * The tools table of the sequence file at \a filePath, read from its
 * sequence.json without unpacking the file: a launch is validated before
 * the sequence is opened, and the check must look at the tools of the
 * sequence asked for, not at those of the sequence opened last.
 */
QList<QVariantMap> toolsTableOfFile(const QString &filePath)
{
    QList<QVariantMap> table;
    Zip zip;
    std::string content;
    // GetFile() runs only when Open() succeeded, and the archive is closed on both outcomes before
    // the result is looked at.
    const bool read = zip.Open(filePath.toStdString(), true) && zip.GetFile(Sequence::c_sequenceFileName, content);
    zip.Close();
    if (!read) {
        D_STATIC_LOG(warning) << "WARNING: Cannot read the tools table of" << filePath;
        return table;
    }
    // A document that is not a JSON array gives an empty array here, hence an empty table.
    const QJsonArray document = JsonTools::parseDocument(QByteArray::fromStdString(content)).array();
    for (const QJsonValue &element : document) {
        const QJsonObject object = element.toObject();
        // The table comes from the first element that is a "tab" and has a "uuid"; the break below
        // keeps the tables of later tabs out.
        if (object.value(c_keyType).toString() != QLatin1String("tab") || !object.contains(QLatin1String("uuid")))
            continue;
        for (const QJsonValue &tool : object.value(QLatin1String("toolsTable")).toArray())
            table.append(tool.toObject().toVariantMap());
        break;
    }
    return table;
}

/*
 * A missing tool, or no way to look tools up, is "not available"; only a
 * list made wholly of tools whose date has passed is "expired". A tool near
 * its date alone never refuses a launch.
 */
SequenceLaunchValidation::EnErrorCode toolRefusalCode(const QVariantList &unavailableTools)
{
    // The list is empty when checkToolsAvailability() failed before looking at a single tool,
    // which happens without a plugins manager.
    if (unavailableTools.isEmpty())
        return SequenceLaunchValidation::CeToolNotAvailable;
    for (const QVariant &entry : unavailableTools) {
        const QVariantMap tool = entry.toMap();
        // One missing tool decides for the whole list: an expired tool followed by a missing one
        // gives CeToolNotAvailable, two expired ones give CeToolExpired.
        if (tool.value(c_keyUnavailable).toBool() || !tool.value(c_keyExpired).toBool())
            return SequenceLaunchValidation::CeToolNotAvailable;
    }
    return SequenceLaunchValidation::CeToolExpired;
}

// Serial numbers end up in results and report file names: no separator may lead out of their folder.
bool holdsPathSeparator(const QString &serialNo)
{
    return serialNo.contains(QLatin1Char('/')) || serialNo.contains(QLatin1Char('\\'));
}

} // namespace

// Answers each launch request with exactly one signal, valid or invalid. The source is handed back
// unchanged, so that the requester can recognise its own answer.
void Sequencer::sltRequestSequenceLaunch(const QString &jobId, const QString &jobVersion, const QString &jobName,
    const QString &serialNo, const QString &serialValidator, int launchMode, const QString &source)
{
    const QString resolved = resolveSequenceBaseName(jobId, jobVersion, jobName);
    // When nothing resolves, the three parts are joined as they came: "SEQ7", "1" and "door" give
    // "SEQ7_1_door". preValidateLaunch() then still has a name to look up or to refuse.
    const QString baseName = resolved.isEmpty() ? jobId + QLatin1Char('_') + jobVersion + QLatin1Char('_') + jobName
                                                : resolved;
    const bool fromMqtt = source.startsWith(c_mqttSourcePrefix);

    auto mode = static_cast<SequenceLaunchValidation::EnLaunchMode>(launchMode);
    // The range test relies on CeStart and CeReset being the lowest and highest modes; a new mode
    // must lie between them or this test must change.
    if (launchMode < SequenceLaunchValidation::CeStart || launchMode > SequenceLaunchValidation::CeReset) {
        D_LOG(warning) << "WARNING: Unknown launch mode" << launchMode << "from" << source << ", taken as a start";
        mode = SequenceLaunchValidation::CeStart;
    }

    const SequenceLaunchValidation validation = preValidateLaunch(baseName, serialNo, serialValidator, mode, fromMqtt);
    if (validation.isValid())
        emit sigSequenceLaunchValid(source, validation);
    else
        emit sigSequenceLaunchInvalid(source, validation);
}

// Runs the checks in a fixed order and returns at the first refusal, so the order decides which
// reason is reported. The serial number is tested before the sequence is searched, and the
// recorded run comes last because its lookup needs the sequence's id and version. The tool check
// replaces the tool lists held by the object, even when the launch is refused afterwards.
SequenceLaunchValidation Sequencer::preValidateLaunch(const QString &baseName, const QString &serialNo,
    const QString &serialValidator, SequenceLaunchValidation::EnLaunchMode mode, bool fromMqtt)
{
    using Validation = SequenceLaunchValidation;

    if (!checkSequencerAvailable())
        return Validation::refusal(Validation::CeHalvoBusy);
    if (serialNo.isEmpty())
        return Validation::refusal(Validation::CeSerialNumberMissing);
    if (holdsPathSeparator(serialNo)) {
        D_LOG(warning) << "WARNING: Serial number refused, it holds a path separator :" << serialNo;
        return Validation::refusal(Validation::CeSerialNotAvailable);
    }
    if (!serialValidator.isEmpty()) {
        // match() accepts a hit anywhere in the text: with "\d{4}" the serial "A12345" passes. A
        // pattern meant to cover the whole serial needs its own anchors. An invalid pattern
        // refuses every serial number, and the log tells the two cases apart.
        const QRegularExpression pattern(serialValidator);
        if (!pattern.isValid())
            D_LOG(critical) << "ERROR: Invalid serial number pattern :" << serialValidator << pattern.errorString();
        if (!pattern.isValid() || !pattern.match(serialNo).hasMatch())
            return Validation::refusal(Validation::CeSerialNotAvailable);
    }

    SequenceFileInfos infos;
    QString resolvedBaseName = baseName;
    // An exact base name wins; otherwise the model's last valid name for it is tried. From here on
    // infos and resolvedBaseName describe the same file, and the acceptance carries the resolved
    // name, not the requested one.
    if (!m_sequenceFilesModel.getByBaseName(baseName, infos)) {
        resolvedBaseName = m_sequenceFilesModel.getLastValidBaseName(baseName);
        if (resolvedBaseName.isEmpty() || !m_sequenceFilesModel.getByBaseName(resolvedBaseName, infos))
            return Validation::refusal(Validation::CeSequenceMissing);
    }

    QVariantList unavailableTools;
    if (!checkToolsAvailability(toolsTableOfFile(infos.filePath), &unavailableTools))
        return Validation::refusal(toolRefusalCode(unavailableTools));

    // The list may not show a run that ended a moment ago: the files on disk
    // decide as the load does, so that a refusal names its real reason.
    bool found = false;
    QString status = m_resultsFilesModel.getStatusBySnIdAndVersion(serialNo, infos.sequenceId, infos.version, found);
    if (!found)
        status = findResultsFileOnDisk(infos, serialNo, found);
    // "P" is a pending run, "O" and "K" are finished ones. With no record both flags are false,
    // which lets a start through but refuses a continue or a reset.
    const bool pending = found && status == QLatin1String("P");
    const bool finished = found && (status == QLatin1String("O") || status == QLatin1String("K"));

    switch (mode) {
    case Validation::CeContinue:
        if (finished)
            return Validation::refusal(Validation::CeSequenceFinished);
        if (!pending)
            return Validation::refusal(Validation::CeJobNotPending);
        // The two flags tell the launch modes apart: a continue is accepted with true and false, a
        // reset with false and true, a new start with both false.
        return Validation::acceptance(resolvedBaseName, serialNo, true, false);
    case Validation::CeReset:
        if (finished)
            return Validation::refusal(Validation::CeSequenceFinished);
        if (!pending)
            return Validation::refusal(Validation::CeSerialNumberMissing, Validation::c_nothingToResetId);
        return Validation::acceptance(resolvedBaseName, serialNo, false, true);
    // A start leaves the switch, as its rules depend on the source too and follow below.
    case Validation::CeStart:
        break;
    }
    if (finished)
        return Validation::refusal(Validation::CeSerialNotAvailable, Validation::c_serialFinishedId);
    // A pending run refuses a start that comes over MQTT. From another source the start is
    // accepted with the same flags as a continue.
    if (pending && fromMqtt)
        return Validation::refusal(Validation::CeSequenceAlreadyStarted);
    return Validation::acceptance(resolvedBaseName, serialNo, pending, false);
}

// Repeats the check on the sequence file held in m_sequenceFile, whereas a launch request is
// checked on the table read from the requested file.
bool Sequencer::checkSequenceToolsAvailability()
{
    return checkToolsAvailability(m_sequenceFile.toolsTable());
}

// Looks up each labelled tool of the table and returns false if one is missing or past its
// validity date. A tool that is merely disconnected does not fail here; its connection is weighed
// at each step by isToolReady(). The optional output list receives the refused tools and is left
// untouched when there is no plugins manager.
bool Sequencer::checkToolsAvailability(const QList<QVariantMap> &toolsTable, QVariantList *unavailableTools)
{
    const QSharedPointer<IPluginsManager> pluginsManager = getPluginsManager();
    if (!pluginsManager) {
        D_LOG(critical) << "Sequencer::checkSequenceToolsAvailability: PluginsManager is null";
        return false;
    }

    // Both lists describe one table at a time, so tools of an earlier check must go before the new
    // ones are collected.
    m_sequenceTools.clear();
    m_expiredTools.clear();
    bool available = true;
    QVariantList unavailable;
    for (const QVariantMap &entry : toolsTable) {
        // Rows without a label name no tool and do not affect the verdict.
        if (!entry.contains(c_keyLabel))
            continue;
        const QString label = entry.value(c_keyLabel).toString();
        const pDElement element = pluginsManager->getElement(label);
        if (!element) {
            // The entry carries the "unavailable" flag that toolRefusalCode() reads to tell a
            // missing tool from an expired one.
            unavailable.append(QVariantMap { { c_keyName, label }, { c_keyUnavailable, true }, { c_keyExpired, false } });
            available = false;
            continue;
        }

        // The same element is met again at each new check. Without the unique connection its
        // signal would call the slot once per check. Qt offers this only for member functions, so
        // a lambda cannot take the slot's place.
        connect(element.data(), &DElement::connectionChanged, this, &Sequencer::sltStepToolConnectionChanged,
            Qt::UniqueConnection);
        connect(element.data(), &DElement::initDoneChanged, this, &Sequencer::sltStepToolInitChanged,
            Qt::UniqueConnection);
        // Expired tools are kept here as well, since isToolReady() tests the date again when a
        // step needs them.
        m_sequenceTools.insert(label, element);

        QVariantMap status { { c_keyName, label }, { c_keyConnected, element->isConnected() },
            { c_keyExpiredOn, element->validityDate() }, { c_keyExpired, false }, { c_keyUnavailable, false } };
        if (!element->validityDateIsValid()) {
            status.insert(c_keyExpired, true);
            unavailable.append(status);
            available = false;
        } else if (element->validityDateSTBExpired()) {
            // A tool near its date goes to the warning list and leaves the verdict true.
            status.insert(c_keyObjectId, element->objectId());
            m_expiredTools.append(status);
        }
    }

    // Emitted for each check that finds refused tools, including the one made while a launch
    // request is validated.
    if (!unavailable.isEmpty())
        emit sigSequenceToolsUnavailable(unavailable);
    if (unavailableTools)
        *unavailableTools = unavailable;
    m_toolsAvailable = available;
    return available;
}

// Refuses a step only when its "tool" entry is present and empty: { "tool": "" } fails, while a
// step with no such entry passes. Photo input steps pass in either case. On refusal the error is
// filled in and also emitted.
bool Sequencer::checkStepMainTool(const QJsonObject &step, DErrorInfo &error)
{
    const QVariantMap tools = step.value(c_keyTools).toObject().toVariantMap();
    if (step.value(c_keyType).toString() == c_photoInputStepType)
        return true;
    if (!tools.contains(c_keyMainTool) || !tools.value(c_keyMainTool).toString().isEmpty())
        return true;

    const QString label = step.value(c_keyLabel).toString();
    // The translated text holds "@1" as the place of the step's label; a translation has to keep
    // that mark.
    emit sigSetErrorMessage(qtTrId("Sequencer_Error__step___1__does_not_have_a_main_tool").replace(QLatin1String("@1"), label));
    error = DErrorInfo(SequencerErrors::TLS_003, QStringList { label }, __FILE__, __LINE__);
    // The filled text above is the user's message; the record goes to the log and the error display.
    D_LOG(critical) << error;
    emit sigSetError(error);
    return false;
}

// Applies to label printing steps alone. A missing "labelParameters" reads as an undefined value,
// which is not an object, so it is refused like one of the wrong type.
bool Sequencer::checkStepLabelParameters(const QJsonObject &step, DErrorInfo &error)
{
    if (step.value(c_keyType).toString() != c_labelPrintStepType || step.value(c_keyLabelParameters).isObject())
        return true;

    const QString label = step.value(c_keyLabel).toString();
    error = DErrorInfo(SequencerErrors::SEQ_008, QStringList { label }, __FILE__, __LINE__);
    D_LOG(critical) << error << "labelParameters:" << step.value(c_keyLabelParameters);
    emit sigSetErrorMessage(error.message());
    emit sigSetError(error);
    return false;
}

// Gives those sequence tools whose object name is in the current step's list. Null entries are
// logged with the caller's text and skipped, so callers may dereference each element returned.
QList<pDElement> Sequencer::currentStepElements(const char *nullElementMessage) const
{
    QList<pDElement> elements;
    for (const pDElement &element : m_sequenceTools) {
        if (!element)
            D_LOG(critical) << nullElementMessage;
        else if (m_currentStepTools.contains(element->objectName()))
            elements.append(element);
    }
    return elements;
}

bool Sequencer::checkStepToolsStatus() const
{
    const QList<pDElement> elements = currentStepElements("Sequencer::checkStepToolsStatus: Element pointer is null");
    // A step without tools yields an empty list, for which all_of() is true: such a step is ready
    // at once.
    return std::all_of(elements.cbegin(), elements.cend(), [](const pDElement &element) { return isToolReady(*element); });
}

bool Sequencer::isToolReady(const DElement &element)
{
    return element.isConnected() && element.isInitDone() && element.validityDateIsValid();
}

void Sequencer::stepAwaitsTools(const QStringList &toolsName)
{
    // The list is replaced before the signal goes out, so a receiver that calls
    // getDeviceStatusList() sees the tools of the new step.
    m_currentStepTools = toolsName;
    emit sigStepToolsConnectionChanged();
}

QVariantList Sequencer::getDeviceStatusList() const
{
    QVariantList devices;
    for (const pDElement &element : currentStepElements("Sequencer::getDeviceStatusList: Element pointer is null")) {
        devices.append(QVariantMap { { c_keyName, element->objectName() }, { c_keyConnected, element->isConnected() },
            { c_keyExpiredOn, element->validityDate() }, { c_keyExpired, !element->validityDateIsValid() },
            { c_keyObjectId, element->objectId() } });
    }
    return devices;
}

QVariantList Sequencer::getDeviceSTBExpiredList()
{
    // The warning is shown once per check.
    QVariantList expired;
    // The swap empties the member while handing its content over. Later tests of m_expiredTools
    // then find nothing to warn about until the next tool check fills it again.
    expired.swap(m_expiredTools);
    return expired;
}

void Sequencer::sltRequestSequenceStop(const QString &source)
{
    // The stop is confirmed even when no sequence is loaded, so the requester gets its answer in
    // both cases.
    if (m_sequence)
        m_sequence->stopSequence();
    emit sigSequenceStopValid(source);
}

void Sequencer::sltStepStarted(const QString &stepId, const QStringList &toolsName)
{
    Q_UNUSED(stepId)
    m_currentStepTools = toolsName;
    if (!m_sequence) {
        D_LOG(critical) << "ERROR: Sequence not available";
        return;
    }
    // With all tools ready the run is marked as running; otherwise it is paused, unless it already
    // is, and sltStepToolInitChanged() takes it up again.
    if (checkStepToolsStatus()) {
        m_sequence->setStatus(DAbstractGui::CeGsRunning);
        emit sigStepToolsAllConnected();
        if (!m_expiredTools.isEmpty())
            emit sigShowStbExpiredTools();
        return;
    }
    if (m_sequence->getSequenceStatus() != c_pausedStatus)
        m_sequence->pause();
    emit sigStepToolsConnectionChanged();
}

void Sequencer::sltStepToolConnectionChanged(const QUuid &objectId, bool isConnected)
{
    // A new connection alone changes nothing, because the tool must also finish its
    // initialisation. The loss of a tool that the current step does not use is ignored too, as the
    // step's own tools are still ready.
    Q_UNUSED(objectId)
    if (isConnected || checkStepToolsStatus())
        return;
    if (m_sequence)
        m_sequence->pause();
    emit sigStepToolsConnectionChanged();
}

void Sequencer::sltStepToolInitChanged(const QUuid &objectId)
{
    // One tool becoming ready is not enough: with two tools awaited, the first signal returns here
    // and the second one resumes the run.
    Q_UNUSED(objectId)
    if (!checkStepToolsStatus())
        return;
    // A step that held its start for the tool goes on by itself; the run
    // was never paused for it.
    if (m_sequence && m_sequence->getStatus() != DAbstractGui::CeGsRunning)
        m_sequence->resume();
    emit sigStepToolsAllConnected();
    if (!m_expiredTools.isEmpty())
        emit sigShowStbExpiredTools();
}
