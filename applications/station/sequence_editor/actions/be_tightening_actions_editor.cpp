/*
 * Edits the tightening actions of one step and offers them to QML as markers on a picture. The
 * step owns the list of actions; the editor holds shared pointers to the same objects as its
 * targets, and both lists must be changed together because an index is used for either.
 * loadAction() is the central path: it tidies the action being left, makes another one current and
 * announces it. Marker positions are kept as percentages of the picture and converted with the
 * display factors. Edits change the shared actions directly, while saveAllActions() writes them to
 * the step's data as JSON. Tool commands and replies are handed to the tool dialogue.
 */
#include <station/sequence_editor/actions/be_tightening_actions_editor.h>
#include <utilities/json/json_tools.h>
#include <station/sequence_editor/actions/be_tightening_actions_editor_p.h>

#include <station/sequence_editor/actions/action_file.h>

#include <sequencer/media/d_gui_media.h>
#include <sequencer/media/d_media_data.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>
#include <utilities/models/q_object_list_model.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/tightening_action_data.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>
#include <QQmlEngine>
#include <QtMath>

#include <mutex>

namespace {

// First column of an exported file, so an action's label stands at index 0 of its row.
const QString c_labelColumn = QStringLiteral("label");
// The step's external parameters are a list under this key, each entry an object with a name and a
// value.
const QString c_parametersListKey = QStringLiteral("parametersList");
const QString c_nameKey = QStringLiteral("name");
const QString c_valueKey = QStringLiteral("value");
const QString c_tighteningType = QStringLiteral("tightening");
// Given to an action without a program when it is saved.
const QString c_defaultProgram = QStringLiteral("1");
const QString c_defaultBitId = QStringLiteral("1");

} // namespace

// --- The private side -------------------------------------------------------

BeTighteningActionsEditorPrivate::BeTighteningActionsEditorPrivate(BeTighteningActionsEditor *editor)
    : q_ptr(editor)
    , tools(editor, this)
{
}

void BeTighteningActionsEditorPrivate::appendTarget(const QSharedPointer<ActionData> &action)
{
    Q_Q(BeTighteningActionsEditor);
    // A null action, or one of another type, gives a null cast and gets no marker.
    const QSharedPointer<TighteningActionData> target = qSharedPointerObjectCast<TighteningActionData>(action);
    if (!target)
        return;
    // Every marker re-evaluates its displayed position and size when the picture is resized.
    QObject::connect(q, &BeTighteningActionsEditor::displayFactorsChanged, target.data(),
                     &TighteningActionData::displayFactorsChanged, Qt::UniqueConnection);
    // The action receives the address of the factors, not their values, so it sees a resize
    // without being told the new numbers. That address must be taken back before the editor goes,
    // which releaseTargets() and releaseTarget() do.
    target->setDisplayFactors(&displayFactors);
    // Uses the camera flag resolved last, so the tools have to be resolved before targets are
    // appended.
    target->setHasCameraPositionning(tools.cameraPositioning());
    targets.append(target);
}

void BeTighteningActionsEditorPrivate::releaseTargets()
{
    Q_Q(BeTighteningActionsEditor);
    // The actions belong to the step and outlive the editor: they must not
    // keep the address of factors that go with it.
    for (const QSharedPointer<TighteningActionData> &target : qAsConst(targets)) {
        if (!target)
            continue;
        QObject::disconnect(q, &BeTighteningActionsEditor::displayFactorsChanged, target.data(),
                            &TighteningActionData::displayFactorsChanged);
        target->setDisplayFactors(nullptr);
    }
    targets.clear();
}

void BeTighteningActionsEditorPrivate::releaseTarget(int index)
{
    Q_Q(BeTighteningActionsEditor);
    // An index outside the list is ignored.
    if (index < 0 || index >= targets.size())
        return;
    // Takes the entry out even when it is null, so the following targets move down one place, as
    // the step's actions do after a deletion.
    const QSharedPointer<TighteningActionData> target = targets.takeAt(index);
    if (!target)
        return;
    QObject::disconnect(q, &BeTighteningActionsEditor::displayFactorsChanged, target.data(),
                        &TighteningActionData::displayFactorsChanged);
    target->setDisplayFactors(nullptr);
}

void BeTighteningActionsEditorPrivate::refreshTargetsCameraFlag()
{
    // The camera flag depends on the application's answer, so it is passed on again when the
    // application changes.
    for (const QSharedPointer<TighteningActionData> &target : qAsConst(targets)) {
        if (target)
            target->setHasCameraPositionning(tools.cameraPositioning());
    }
}

bool BeTighteningActionsEditorPrivate::saveCurrentAction()
{
    // Checks the current action and fills its missing values; the step's data are not written
    // here. False means that the action is invalid, or that there is no action or no step.
    if (!currentAction || !node)
        return false;
    QString errorText;
    // Stops before anything is changed, so an invalid action keeps its point id and its empty
    // fields.
    if (!currentAction->checkFieldsValidity(errorText)) {
        D_LOG(debug) << "Field validation failed:" << errorText;
        return false;
    }
    // Point ids count from 1, indexes from 0.
    currentAction->setPointId(currentActionIndex + 1);
    if (isStepOfType({ "tightening", "vision" })) {
        if (currentAction->getProgram().isEmpty())
            currentAction->setProgram(c_defaultProgram);
        // A bit id is filled in only when the step names a bit socket; otherwise an empty one
        // stays empty.
        const bool hasBitSocket
            = !node->getToolUsed(NodeInfo::C_ToolsBitSocketFieldName(), QString()).toString().isEmpty();
        if (hasBitSocket && currentAction->getBitId().isEmpty())
            currentAction->setBitId(c_defaultBitId);
    }
    return true;
}

void BeTighteningActionsEditorPrivate::takeCurrentAction(int index)
{
    Q_Q(BeTighteningActionsEditor);
    // An index outside the targets leaves no current action; that branch emits nothing, so callers
    // announce the change themselves.
    currentAction = index >= 0 && index < targets.size() ? targets.at(index) : nullptr;
    if (currentAction) {
        // The index is set before the signal, so a listener that reads it gets the new action's
        // index.
        currentActionIndex = index;
        Q_EMIT q->currentActionChanged();
        currentDispTarget = toDisplay(currentAction->getTargetPosition());
        Q_EMIT q->currentTargetChanged();
        connectCurrentAction();
        // Loading an action restarts the listening only while the positioning panel is open.
        if (tools.positioningPanelOpen())
            tools.startTriggerListening();
    } else {
        currentActionIndex = -1;
    }
    // Asks for the preset of the new action's program; the dialogue ignores the request when there
    // is no current action.
    tools.requestPresetData();
}

void BeTighteningActionsEditorPrivate::connectCurrentAction()
{
    Q_Q(BeTighteningActionsEditor);
    TighteningActionData *action = currentAction.data();
    // Connected once however often the action is loaded, so that each of
    // its changes gives one currentActionChanged().
    const auto relay = [&](auto signal) {
        QObject::connect(action, signal, q, &BeTighteningActionsEditor::currentActionChanged, Qt::UniqueConnection);
    };
    relay(&ActionData::sigLabelChanged);
    relay(&TighteningActionData::programChanged);
    relay(&TighteningActionData::bitIdChanged);
    relay(&TighteningActionData::pointIdChanged);
    relay(&TighteningActionData::retriesChanged);
    relay(&TighteningActionData::retryProgramChanged);
    relay(&TighteningActionData::targetSizeChanged);
    relay(&TighteningActionData::targetColorChanged);
    relay(&TighteningActionData::targetPositionChanged);
    relay(&TighteningActionData::coordinatesChanged);
    relay(&TighteningActionData::tolerancesChanged);
    // A resize thus reaches QML in steps: the editor's signal triggers the target's, which
    // triggers currentActionChanged().
    relay(&TighteningActionData::displayFactorsChanged);
    relay(&TighteningActionData::toleranceKindChanged);
    relay(&TighteningActionData::angleControlChanged);
}

QPointF BeTighteningActionsEditorPrivate::toDisplay(const QPointF &position) const
{
    // The factors are display units per percent: on a picture 800 wide the x factor is 8, so a
    // position of 25 is shown at 200.
    return QPointF(position.x() * displayFactors.x(), position.y() * displayFactors.y());
}

void BeTighteningActionsEditorPrivate::readExternalParameters()
{
    // Cleared first, so missing or unreadable data leave no parameters of an earlier read behind.
    externalParameters.clear();
    if (!node)
        return;
    const QVariant value = node->getNodeData().value(c_parametersListKey);
    if (!value.isValid())
        return;
    QJsonArray entries;
    // The list may be stored as JSON text or as a list of values; both end up as the same array.
    if (value.type() == QVariant::String || value.type() == QVariant::ByteArray) {
        QJsonParseError error {};
        const QJsonDocument document = JsonTools::parseDocument(value.toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            return;
        entries = document.array();
    } else {
        entries = QJsonArray::fromVariantList(value.toList());
    }
    for (const QJsonValue &entry : qAsConst(entries)) {
        const QJsonObject parameter = entry.toObject();
        const QString name = parameter.value(c_nameKey).toString();
        // Entries without a name are skipped, and a repeated name keeps its last value. A value
        // that is not JSON text, such as the number 5, is stored as empty and so does not count as
        // a valid parameter.
        if (!name.isEmpty())
            externalParameters.insert(name, parameter.value(c_valueKey).toString());
    }
}

bool BeTighteningActionsEditorPrivate::isStepOfType(std::initializer_list<const char *> types) const
{
    // Without a step the answer is false for every type.
    if (!node)
        return false;
    for (const char *type : types) {
        if (node->getType() == QLatin1String(type))
            return true;
    }
    return false;
}

void BeTighteningActionsEditorPrivate::exportActions(const QString &path, const QString &fileName) const
{
    const QString filePath = addLastPathSepIfNeeded(path) + fileName;

    // Columns are collected while the rows are built, because actions may carry different keys. If
    // the first action has key A and the second only B, the columns become label, A, B, and the
    // second row gets an empty field under A.
    ActionEditor::ActionFile::Table table;
    table.columns.append(c_labelColumn);
    for (const QSharedPointer<TighteningActionData> &target : targets) {
        if (!target)
            continue;
        QStringList row { target->label() };
        const QVariantMap &data = target->optionalData();
        // Keys set by an external parameter are left out of the file. A data key named "label"
        // would land in the first column, over the label put there above.
        for (auto entry = data.constBegin(); entry != data.constEnd(); ++entry) {
            if (externalParameters.contains(entry.key()))
                continue;
            int column = table.columns.indexOf(entry.key());
            if (column < 0) {
                table.columns.append(entry.key());
                column = table.columns.size() - 1;
            }
            // Pads the row up to the column, so that the assignment by index finds an entry.
            while (row.size() <= column)
                row.append(QString());
            row[column] = entry.value().toString().trimmed();
        }
        table.rows.append(row);
    }
    // Rows written before a later action added columns are still short; they are filled up so that
    // each row matches the header.
    for (QStringList &row : table.rows) {
        while (row.size() < table.columns.size())
            row.append(QString());
    }

    // A failure is only logged, and the caller gets no result.
    QString errorText;
    if (!ActionEditor::ActionFile::writeTable(filePath, table, &errorText))
        D_LOG(critical) << "ERROR: Failure to create file:" << filePath << errorText;
}

// --- Construction and registration ------------------------------------------

BeTighteningActionsEditor::BeTighteningActionsEditor(QObject *parent)
    : QObject(parent)
    , d_ptr(new BeTighteningActionsEditorPrivate(this))
{
}

BeTighteningActionsEditor::~BeTighteningActionsEditor()
{
    // The order matters: the action is tidied while it is still held, then the tools are told to
    // stop, and the targets are released last so that no action keeps the address of the display
    // factors.
    Q_D(BeTighteningActionsEditor);
    if (d->currentAction && d->currentActionIndex >= 0)
        d->saveCurrentAction();
    d->tools.stopTriggerListening();
    d->tools.stopPresetTimer();
    d->releaseTargets();
}

void BeTighteningActionsEditor::registerClass()
{
    static std::once_flag registered;
    // Repeated calls register nothing more.
    std::call_once(registered, [] {
        qmlRegisterType<BeTighteningActionsEditor>(__qobjectsqmllist::QML_MODULE_URI, 1, 0,
                                                   "BeTighteningActionsEditor");
        // The step model's types the editor hands out, "TighteningActionData"
        // among them, uncreatable from QML.
        NodeInfo::registerQmlTypes();
    });
}

// --- Properties ---------------------------------------------------------------

QObject *BeTighteningActionsEditor::applicationObject() const
{
    return d_func()->tools.application();
}

void BeTighteningActionsEditor::setApplicationObject(QObject *application)
{
    Q_D(BeTighteningActionsEditor);
    if (d->tools.application() == application)
        return;
    // Resolves the tools anew, which can change the camera flag; the targets are therefore
    // refreshed before anyone is notified.
    d->tools.setApplication(application);
    d->refreshTargetsCameraFlag();
    Q_EMIT applicationObjectChanged();
    // The step's tools are answered by this application now.
    if (d->node)
        Q_EMIT currentNodeChanged();
}

NodeInfo *BeTighteningActionsEditor::currentNode() const
{
    return d_func()->node.data();
}

void BeTighteningActionsEditor::setCurrentNode(NodeInfo *node)
{
    Q_D(BeTighteningActionsEditor);
    if (d->node == node)
        return;
    // When the step is cleared, the current action is tidied and a running recording is stopped
    // first, since both need the step.
    if (!node && d->currentAction && d->currentActionIndex >= 0) {
        d->saveCurrentAction();
        // Stopped while the old step is still known.
        stopRecordingPointPosition();
    }
    // Remembered now because the resets below would hide what has to be announced.
    const bool hadAction = !d->currentAction.isNull();
    const bool hadTargets = !d->targets.isEmpty();

    d->node = node;
    d->currentAction.reset();
    d->currentActionIndex = -1;
    // The old step's actions give back the factors' address before the new step's actions are
    // appended.
    d->releaseTargets();
    d->selectedTargetIndex = -1;
    d->externalParameters.clear();

    if (node) {
        // While set, loadAction() refuses, so a listener reacting to targetsChanged() cannot load
        // an action from a half-prepared step.
        d->loading = true;
        // Comes before the targets are appended, since each one takes over the camera flag.
        d->tools.resolveTools();
        for (const QSharedPointer<ActionData> &action : node->actionList())
            d->appendTarget(action);
        Q_EMIT targetsChanged();
        // Read before the first action is loaded: loading asks for the preset, which is skipped
        // when the program comes from outside.
        d->readExternalParameters();
        d->loading = false;
        // An empty list is checked here because loadAction(0) would otherwise create a first
        // action.
        if (!d->targets.isEmpty())
            loadAction(0);
        Q_EMIT addTargetsAllowedChanged();
    } else {
        // Without a step this only clears the tool ids and the camera flag.
        d->tools.resolveTools();
        if (hadTargets)
            Q_EMIT targetsChanged();
        if (hadAction)
            Q_EMIT currentActionChanged();
    }
    Q_EMIT currentNodeChanged();
}

int BeTighteningActionsEditor::currentActionIndex() const
{
    return d_func()->currentActionIndex;
}

void BeTighteningActionsEditor::setCurrentActionIndex(int index)
{
    // An index equal to the number of targets appends an action, as loadAction() does.
    if (index != d_func()->currentActionIndex)
        loadAction(index);
}

TighteningActionData *BeTighteningActionsEditor::currentAction() const
{
    return d_func()->currentAction.data();
}

int BeTighteningActionsEditor::actionsNumber() const
{
    const NodeInfo *node = d_func()->node.data();
    // Counts the step's own list, whereas targetsCount() counts only the actions that have a
    // marker entry.
    return node ? node->actionList().size() : 0;
}

bool BeTighteningActionsEditor::hasPositioning() const
{
    Q_D(const BeTighteningActionsEditor);
    // True only when the application has given an id for the named tool.
    return d->node && !d->tools.positioningToolId().isNull();
}

bool BeTighteningActionsEditor::hasBitSocket() const
{
    Q_D(const BeTighteningActionsEditor);
    // Here the tool's name alone decides; no id is asked for.
    return d->node && !d->node->getToolUsed(NodeInfo::C_ToolsBitSocketFieldName(), QString()).toString().isEmpty();
}

bool BeTighteningActionsEditor::tighteningToolSelected() const
{
    Q_D(const BeTighteningActionsEditor);
    return d->node && !d->tools.tighteningToolId().isNull();
}

bool BeTighteningActionsEditor::triggerByToolAvailable() const
{
    Q_D(const BeTighteningActionsEditor);
    return d->node && !d->tools.positioningToolId().isNull() && !d->tools.tighteningToolId().isNull();
}

bool BeTighteningActionsEditor::hasCameraPositionning() const
{
    return d_func()->tools.cameraPositioning();
}

bool BeTighteningActionsEditor::hasExtBitIdPrm() const
{
    // The value then comes from outside the step, provided that it is not empty.
    return d_func()->node && hasValidExternalParameter(NodeInfo::C_BitIdParameterName());
}

bool BeTighteningActionsEditor::hasExtDetailsImgPrm() const
{
    return d_func()->node && hasValidExternalParameter(NodeInfo::C_DetailsImageFilenameParameterName());
}

bool BeTighteningActionsEditor::hasExtDetailsTxtPrm() const
{
    return d_func()->node && hasValidExternalParameter(NodeInfo::C_DetailsTextParameterName());
}

bool BeTighteningActionsEditor::hasExtProgramPrm() const
{
    return d_func()->node && hasValidExternalParameter(NodeInfo::C_ProgramParameterName());
}

bool BeTighteningActionsEditor::hasExtRetriesPrm() const
{
    return d_func()->node && hasValidExternalParameter(NodeInfo::C_RetriesParameterName());
}

bool BeTighteningActionsEditor::hasExtRetryProgPrm() const
{
    return d_func()->node && hasValidExternalParameter(NodeInfo::C_RetryProgParameterName());
}

QString BeTighteningActionsEditor::artStatusText() const
{
    Q_D(const BeTighteningActionsEditor);
    if (!d->currentAction)
        return QString();
    // Shows what the last accepted "checkStatus" reply said; it is empty before the first one.
    return d->tools.cameraStatus().value(QStringLiteral("message")).toString();
}

QString BeTighteningActionsEditor::artStatusColor() const
{
    Q_D(const BeTighteningActionsEditor);
    if (!d->currentAction) {
        D_LOG(critical) << "ERROR: current action not selected";
        return QString();
    }
    return d->tools.cameraStatus().value(QStringLiteral("color")).toString();
}

bool BeTighteningActionsEditor::hasMedia() const
{
    Q_D(const BeTighteningActionsEditor);
    return d->node && !d->node->getMediaData()->getTargetMediaSource().isEmpty();
}

namespace {

int countTargets(QQmlListProperty<TighteningActionData> *list)
{
    // Callback of the list property below; the list's object is the editor that created it.
    if (!list) {
        D_STATIC_LOG(critical) << "BeTighteningActionsEditor::targetsCount: list is null";
        return 0;
    }
    const auto *editor = qobject_cast<BeTighteningActionsEditor *>(list->object);
    return editor ? editor->targetsCount() : 0;
}

TighteningActionData *targetOfList(QQmlListProperty<TighteningActionData> *list, int index)
{
    if (!list) {
        D_STATIC_LOG(critical) << "function: list is null";
        return nullptr;
    }
    const auto *editor = qobject_cast<BeTighteningActionsEditor *>(list->object);
    if (!editor) {
        D_STATIC_LOG(critical) << "BeTighteningActionsEditor::targetAt: editor is null";
        return nullptr;
    }
    return editor->targetAt(index);
}

} // namespace

QQmlListProperty<TighteningActionData> BeTighteningActionsEditor::targetsModel()
{
    // Only a count and an access function are given, so QML can read the list but not change it.
    return QQmlListProperty<TighteningActionData>(this, nullptr, &countTargets, &targetOfList);
}

int BeTighteningActionsEditor::targetsCount() const
{
    return d_func()->targets.size();
}

TighteningActionData *BeTighteningActionsEditor::targetAt(int index) const
{
    Q_D(const BeTighteningActionsEditor);
    // The pointer stays owned by the shared pointers of the targets and the step; it is null for
    // an index outside the list.
    return index >= 0 && index < d->targets.size() ? d->targets.at(index).data() : nullptr;
}

int BeTighteningActionsEditor::selectedTargetIndex() const
{
    return d_func()->selectedTargetIndex;
}

QPointF BeTighteningActionsEditor::currentDispTarget() const
{
    return d_func()->currentDispTarget;
}

QPointF BeTighteningActionsEditor::displayFactors() const
{
    return d_func()->displayFactors;
}

bool BeTighteningActionsEditor::recordingPosition() const
{
    return d_func()->tools.recordingPosition();
}

bool BeTighteningActionsEditor::addTargetsAllowed() const
{
    Q_D(const BeTighteningActionsEditor);
    // An action has one marker, so a new one can be placed only while the current action has none.
    return d->currentAction && !d->currentAction->isTargetSet();
}

DGuiMedia *BeTighteningActionsEditor::targetMedia() const
{
    Q_D(const BeTighteningActionsEditor);
    return d->node ? d->node->getTargetMedia() : nullptr;
}

bool BeTighteningActionsEditor::toleranceAuto() const
{
    return d_func()->tools.toleranceAuto();
}

void BeTighteningActionsEditor::setToleranceAuto(bool toleranceAuto)
{
    d_func()->tools.setToleranceAuto(toleranceAuto);
}

QStringList BeTighteningActionsEditor::pointAxesNames() const
{
    return {
        //% "Axis 1"
        qtTrId("TighteningActionPopupPositionPage_Axis_1"),
        //% "Axis 2"
        qtTrId("TighteningActionPopupPositionPage_Axis_2"),
        //% "Axis 3"
        qtTrId("TighteningActionPopupPositionPage_Axis_3"),
        //% "Axis 4"
        qtTrId("TighteningActionPopupPositionPage_Axis_4"),
    };
}

bool BeTighteningActionsEditor::autoSwitchToNextPoint() const
{
    return d_func()->tools.autoSwitchToNextPoint();
}

void BeTighteningActionsEditor::setAutoSwitchToNextPoint(bool autoSwitch)
{
    d_func()->tools.setAutoSwitchToNextPoint(autoSwitch);
}

QVariantMap BeTighteningActionsEditor::externalParameters() const
{
    return d_func()->externalParameters;
}

bool BeTighteningActionsEditor::hasValidExternalParameter(const QString &parameterName) const
{
    // An unknown name and an empty value both count as not given.
    return !d_func()->externalParameters.value(parameterName).toString().isEmpty();
}

int BeTighteningActionsEditor::getClickedndex(const QPointF &clickPoint, int index) const
{
    Q_D(const BeTighteningActionsEditor);
    if (!d->currentAction) {
        D_LOG(critical) << "BeTighteningActionsEditor::getClickedndex: m_currentAction is null";
        return -1;
    }
    // A click on the current marker needs no measuring.
    if (index == d->currentActionIndex)
        return index;
    // Only the current action's marker can be selected: a click on another
    // marker that lies under it selects the current one.
    const double distance = QLineF(clickPoint, d->currentAction->getDispTargetPosition()).length();
    // With a displayed size of 20, a click 15 away from the current marker's position gives the
    // current index, and one 25 away gives -1.
    return distance <= d->currentAction->getDispTargetSize() ? d->currentActionIndex : -1;
}

// --- The picture and the markers ----------------------------------------------

void BeTighteningActionsEditor::setDisplayFactors(double width, double height)
{
    Q_D(BeTighteningActionsEditor);
    // A picture of 640 by 480 gives the factors 6.4 and 4.8.
    const QPointF factors(width / 100.0, height / 100.0);
    // An unchanged size emits nothing, which spares each marker a new evaluation.
    if (qFuzzyCompare(factors.x(), d->displayFactors.x()) && qFuzzyCompare(factors.y(), d->displayFactors.y()))
        return;
    // The targets hold the address of this value, so it must be set before the signal makes them
    // read it.
    d->displayFactors = factors;
    Q_EMIT displayFactorsChanged();
}

void BeTighteningActionsEditor::addDispTarget(double x, double y)
{
    Q_D(BeTighteningActionsEditor);
    if (!d->currentAction)
        return;
    // Turns display units into percent, the reverse of toDisplay(): 200 at a factor of 8 is stored
    // as 25. The display factors must have been set from the picture's size before.
    d->currentAction->setTargetPosition(x / d->displayFactors.x(), y / d->displayFactors.y());
    Q_EMIT addTargetsAllowedChanged();
}

void BeTighteningActionsEditor::updateDispTarget(double x, double y)
{
    Q_D(BeTighteningActionsEditor);
    // Acts on the selected marker, which need not be the current action's.
    if (d->selectedTargetIndex < 0 || d->selectedTargetIndex >= d->targets.size())
        return;
    updateTarget(d->selectedTargetIndex, x / d->displayFactors.x(), y / d->displayFactors.y());
}

void BeTighteningActionsEditor::createNewAction(double x, double y)
{
    Q_D(BeTighteningActionsEditor);
    // With a current action this appends a copy of it, otherwise a default action. In both cases
    // the new one is last in the list, which is why the last index is loaded next.
    addAction(-1);
    loadAction(d->targets.size() - 1);
    if (!d->currentAction)
        return;
    // Gives the new action its own position, replacing the one that a copy brought along.
    d->currentAction->setTargetPosition(x / d->displayFactors.x(), y / d->displayFactors.y());
    Q_EMIT addTargetsAllowedChanged();
}

void BeTighteningActionsEditor::applyThisToAllTargets(int size, const QString &color)
{
    Q_D(BeTighteningActionsEditor);
    // The current action is among the targets and is changed too.
    for (const QSharedPointer<TighteningActionData> &target : qAsConst(d->targets)) {
        if (!target) {
            D_LOG(critical) << "BeTighteningActionsEditor::applyThisToAllTargets: target is null";
            continue;
        }
        target->setTargetSize(size);
        target->setTargetColor(color);
    }
}

void BeTighteningActionsEditor::addTarget(double x, double y)
{
    Q_D(BeTighteningActionsEditor);
    if (d->currentActionIndex < 0 || d->currentActionIndex >= d->targets.size())
        return;
    // Takes percentages of the picture, unlike addDispTarget(), which takes display units.
    d->targets.at(d->currentActionIndex)->setTargetPosition(x, y);
    Q_EMIT addTargetsAllowedChanged();
}

bool BeTighteningActionsEditor::updateTarget(int index, double x, double y)
{
    Q_D(BeTighteningActionsEditor);
    if (index < 0 || index >= d->targets.size() || !d->targets.at(index))
        return false;
    const QSharedPointer<TighteningActionData> &target = d->targets.at(index);
    target->setTargetPosition(x, y);
    // The cached display position belongs to the selected marker, so moving another marker leaves
    // it alone.
    if (index == d->selectedTargetIndex) {
        d->currentDispTarget = d->toDisplay(target->getTargetPosition());
        Q_EMIT currentTargetChanged();
    }
    return true;
}

void BeTighteningActionsEditor::removeSelectedTarget()
{
    Q_D(BeTighteningActionsEditor);
    if (!d->currentAction)
        return;
    // Removes the marker of the current action, whichever index is selected; the action itself
    // stays in the step.
    d->currentAction->resetTargetPosition();
    d->currentDispTarget = d->toDisplay(d->currentAction->getTargetPosition());
    Q_EMIT currentTargetChanged();
    if (d->selectedTargetIndex != -1) {
        d->selectedTargetIndex = -1;
        Q_EMIT currentTargetChanged();
    }
    Q_EMIT currentNodeChanged();
    Q_EMIT addTargetsAllowedChanged();
}

void BeTighteningActionsEditor::clearAllTargets()
{
    Q_D(BeTighteningActionsEditor);
    // Empties only the editor's list; the step keeps its actions.
    d->releaseTargets();
    d->selectedTargetIndex = -1;
    // The current action was one of the targets: keeping it would leave an
    // index into an empty list, which a later deletion would act on.
    const bool hadAction = !d->currentAction.isNull();
    d->currentAction.reset();
    d->currentActionIndex = -1;
    Q_EMIT targetsChanged();
    if (hadAction)
        Q_EMIT currentActionChanged();
    Q_EMIT currentNodeChanged();
    Q_EMIT currentTargetChanged();
    Q_EMIT addTargetsAllowedChanged();
}

bool BeTighteningActionsEditor::moveTarget(double offsetX, double offsetY)
{
    Q_D(BeTighteningActionsEditor);
    if (d->selectedTargetIndex < 0 || d->selectedTargetIndex >= d->targets.size())
        return false;
    // The offset is in display units and is added to the cached position: 200 plus 16 at a factor
    // of 8 is stored as 27. updateTarget() refreshes the cache, so successive moves add up.
    return updateTarget(d->selectedTargetIndex, (offsetX + d->currentDispTarget.x()) / d->displayFactors.x(),
                        (offsetY + d->currentDispTarget.y()) / d->displayFactors.y());
}

void BeTighteningActionsEditor::selectTarget(int index)
{
    Q_D(BeTighteningActionsEditor);
    if (index == d->selectedTargetIndex)
        return;
    // An invalid index, or an entry without action, clears the selection.
    if (index < 0 || index >= d->targets.size() || !d->targets.at(index)) {
        d->selectedTargetIndex = -1;
    } else {
        d->selectedTargetIndex = index;
        d->currentDispTarget = d->toDisplay(d->targets.at(index)->getTargetPosition());
        Q_EMIT currentTargetChanged();
        Q_EMIT addTargetsAllowedChanged();
    }
    Q_EMIT currentTargetChanged();
}

void BeTighteningActionsEditor::unselectTarget()
{
    Q_D(BeTighteningActionsEditor);
    if (d->selectedTargetIndex == -1)
        return;
    d->selectedTargetIndex = -1;
    Q_EMIT currentTargetChanged();
}

// --- The actions --------------------------------------------------------------

void BeTighteningActionsEditor::addAction(int index)
{
    Q_D(BeTighteningActionsEditor);
    // With a current action the index is ignored and a copy of that action is added instead. The
    // copy does not become current here; the caller has to load it.
    if (d->currentActionIndex >= 0) {
        duplicateAction(d->currentActionIndex, 1);
        return;
    }
    if (!d->node)
        return;
    // A negative index means the first place, so addAction(-1) gives the label number 1.
    const int position = qMax(index, 0);
    //% "Action"
    const QString label = qtTrId("ExternalTighteningStepParameters_Action") + QLatin1Char('-')
        + QString::number(position + 1);
    d->node->createAction(ActionData::getDefaultNewAction(label, c_tighteningType, d->tools.cameraPositioning()));
    // The list is read after the creation, so that the new action is found at its position.
    const QList<QSharedPointer<ActionData>> &actions = d->node->actionList();
    if (position < actions.size())
        d->appendTarget(actions.at(position));
    Q_EMIT targetsChanged();
    loadAction(position);
}

void BeTighteningActionsEditor::addAction()
{
    addAction(-1);
}

void BeTighteningActionsEditor::deleteCurrentAction()
{
    Q_D(BeTighteningActionsEditor);
    int index = d->currentActionIndex;
    // The step deletes first; if it refuses, the editor's list stays as it is and both still
    // match.
    if (!d->node || index < 0 || !d->node->deleteActionAtIndex(index))
        return;
    // Removes the same index from the targets, as the step did from its list.
    d->releaseTarget(index);
    // The deleted action's marker cannot stay selected.
    if (d->selectedTargetIndex != -1) {
        d->selectedTargetIndex = -1;
        Q_EMIT currentTargetChanged();
    }
    // After the last entry is deleted, the one before it becomes current: of 3 actions, deleting
    // index 2 leads to index 1. Deleting index 0 keeps 0, which is now the next action. An emptied
    // list gives -1.
    if (index == d->targets.size())
        --index;
    if (index >= 0 && index < d->targets.size()) {
        // Later actions have moved down one place, so their point ids are numbered again from
        // here.
        for (int position = index; position < d->targets.size(); ++position) {
            if (d->targets.at(position))
                d->targets.at(position)->setPointId(position + 1);
        }
        // Called directly rather than through loadAction(), which would first save the action just
        // deleted, as that one is still current.
        d->takeCurrentAction(index);
    } else {
        d->currentAction.reset();
        d->currentActionIndex = -1;
    }
    Q_EMIT targetsChanged();
    Q_EMIT currentActionChanged();
}

void BeTighteningActionsEditor::duplicateAction(int index, int number)
{
    Q_D(BeTighteningActionsEditor);
    if (!d->node || number <= 0)
        return;
    // Unless the step made the full number of copies, no markers are appended.
    if (d->node->multipleActionDuplicate(index, number) < number)
        return;
    const QList<QSharedPointer<ActionData>> &actions = d->node->actionList();
    // The copies are read from the end of the step's list: with 3 actions and 2 copies, positions
    // 3 and 4. saveAllActions() gives them their final point ids.
    for (int position = qMax(0, actions.size() - number); position < actions.size(); ++position)
        d->appendTarget(actions.at(position));
    Q_EMIT targetsChanged();
    Q_EMIT currentNodeChanged();
}

bool BeTighteningActionsEditor::loadAction(int index)
{
    Q_D(BeTighteningActionsEditor);
    if (!d->node || index < 0)
        return false;
    // With 3 targets, indexes 0 to 2 are loaded, 3 appends an action and 4 is refused.
    if (index > d->targets.size() || d->loading)
        return false;
    if (index == d->targets.size()) {
        addAction(index);
    } else {
        if (d->currentAction && d->currentActionIndex >= 0)
            d->saveCurrentAction();
        if (d->selectedTargetIndex != -1) {
            d->selectedTargetIndex = -1;
            Q_EMIT currentTargetChanged();
        }
    }
    // After an append, the new action stands at this index and becomes current here.
    d->takeCurrentAction(index);
    // Emitted here as well because an index that yields no action emits nothing on its own.
    Q_EMIT currentActionChanged();
    return !d->currentAction.isNull();
}

bool BeTighteningActionsEditor::loadFirstAction()
{
    return loadAction(0);
}

bool BeTighteningActionsEditor::loadPreviousAction()
{
    const int index = d_func()->currentActionIndex;
    // Stops at the first action and does not wrap around.
    return index > 0 && loadAction(index - 1);
}

bool BeTighteningActionsEditor::loadNextAction()
{
    Q_D(BeTighteningActionsEditor);
    const int index = d->currentActionIndex;
    // Stops at the last action, because passing the next index on would make loadAction() append
    // one. With nothing current, the index is -1 and the first action is loaded, if there is one.
    if (index >= d->targets.size() - 1)
        return false;
    return loadAction(index + 1);
}

bool BeTighteningActionsEditor::loadLastAction()
{
    // An empty list gives -1, which loadAction() refuses.
    return loadAction(d_func()->targets.size() - 1);
}

bool BeTighteningActionsEditor::saveAllActions()
{
    Q_D(BeTighteningActionsEditor);
    if (!d->currentAction || !d->node)
        return false;
    // An invalid current action stops the whole save, and the step's data stay as they were. The
    // other actions are not checked here.
    if (!d->saveCurrentAction())
        return false;
    QJsonArray actions;
    for (const QSharedPointer<TighteningActionData> &target : qAsConst(d->targets)) {
        if (!target)
            continue;
        // Numbered by the entries written so far, so the ids run from 1 without gaps even when a
        // null target is skipped.
        target->setPointId(actions.size() + 1);
        actions.append(target->toJson());
    }
    // Replaces the step's stored list of actions as a whole.
    d->node->setNodeData(NodeInfo::C_ActionsFieldName(), QVariant(actions));
    Q_EMIT d->node->sigActionsChanged();
    return true;
}

// --- Positions, tolerances and tools --------------------------------------------

void BeTighteningActionsEditor::setPointPosition()
{
    d_func()->tools.setPointPosition();
}

void BeTighteningActionsEditor::deletePointPosition()
{
    d_func()->tools.deletePointPosition();
}

void BeTighteningActionsEditor::stopRecordingPointPosition()
{
    d_func()->tools.stopRecordingPointPosition();
}

void BeTighteningActionsEditor::startTriggerListening()
{
    d_func()->tools.startTriggerListening();
}

void BeTighteningActionsEditor::stopTriggerListening()
{
    d_func()->tools.stopTriggerListening();
}

void BeTighteningActionsEditor::requestPresetData()
{
    d_func()->tools.requestPresetData();
}

void BeTighteningActionsEditor::setPositionningPanelOpened(bool opened)
{
    // Only records the state: listening starts with the next action loaded or with a call of
    // startTriggerListening().
    d_func()->tools.setPositioningPanelOpen(opened);
}

void BeTighteningActionsEditor::setCurrentActionTolerance(int axis, const QString &value)
{
    Q_D(BeTighteningActionsEditor);
    if (d->currentAction)
        d->currentAction->setDispTolerance(axis, value);
}

void BeTighteningActionsEditor::applyThisTolerancesToAllActions(const QStringList &tolerances)
{
    d_func()->tools.applyTolerancesToAllActions(tolerances);
}

void BeTighteningActionsEditor::applyThisTolerancesToAllCameraActions()
{
    d_func()->tools.applyTolerancesToAllCameraActions();
}

void BeTighteningActionsEditor::sltCommandReplyReceived(const QString &command, const QVariantMap &data)
{
    // The tool dialogue connects to this slot by its signature as text, so a changed name or
    // parameter type would show only at run time, as a failed connection.
    d_func()->tools.reply(command, data);
}

// --- Action files ---------------------------------------------------------------

void BeTighteningActionsEditor::exportActions(const QString &path, const QString &fileName)
{
    d_func()->exportActions(path, fileName);
}

void BeTighteningActionsEditor::importActions(const QString &filePath, bool replace)
{
    Q_D(BeTighteningActionsEditor);
    if (!d->node)
        return;
    const QFileInfo info(filePath);
    // Only an existing file with the suffix "csv", in upper or lower case, is read.
    if (!info.exists() || info.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0)
        return;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() == 0)
        return;
    // The file is read completely before the step is touched, so an unreadable or empty one
    // changes nothing, even when replacing.
    const QStringList records = ActionEditor::ActionFile::splitRecords(file.readAll());
    if (records.isEmpty())
        return;

    // Each imported action starts from these defaults, so a column missing in the file keeps its
    // default value.
    const QVariantMap defaults = ActionData::getDefaultNewAction(QString(), c_tighteningType,
                                                                 d->tools.cameraPositioning());
    const QList<QVariantMap> maps = ActionEditor::ActionFile::actionMaps(records);
    if (replace) {
        // Each call takes the first entry out, an empty one included.
        while (!d->node->actionList().isEmpty())
            d->node->deleteActionAtIndex(0);
        // The targets follow the step's list, which is empty now.
        d->releaseTargets();
        if (d->selectedTargetIndex != -1) {
            d->selectedTargetIndex = -1;
            Q_EMIT currentTargetChanged();
        }
    }
    for (const QVariantMap &fields : maps) {
        QVariantMap parameters = defaults;
        // A field of the file wins over the default, even when it is empty, and arrives as text.
        for (auto field = fields.constBegin(); field != fields.constEnd(); ++field)
            parameters.insert(field.key(), field.value());
        d->node->createAction(parameters);
        // The new action is expected at the end of the step's list.
        d->appendTarget(d->node->actionList().last());
    }
    Q_EMIT targetsChanged();
    // Nothing may be current when loadAction() runs, or it would first save the former action,
    // which a replacing import has deleted from the step.
    d->currentAction.reset();
    d->currentActionIndex = -1;
    Q_EMIT currentActionChanged();
    // With an empty list this creates an action: replacing from a file that has only the header
    // record leaves the step with one default action.
    loadAction(0);
}
