#include "d_cmd_tightening.h"
#include <utilities/json/json_tools.h>

#include <utilities/logging/d_utilities_log.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>
#include <QStringList>

#include <initializer_list>

namespace TighteningStep {

namespace {

const QString c_typeTightening = QStringLiteral("tightening");
const QString c_typeVision = QStringLiteral("vision");
const QString c_typeExternal = QStringLiteral("externalTightening");
const QString c_label = QStringLiteral("label");
const int c_toolTimeoutMs = 5000;

/*!
 * The text of the translation \a id, or \a fallback when the language files
 * have none: an untranslated id comes back as itself, without the places
 * for the values, and the operator would never see which labels are wrong.
 */
QString translatedWithPlaces(const char *id, const char *fallback)
{
    const QString text = qtTrId(id);
    return text.contains(QLatin1String("%1")) ? text : QString::fromUtf8(fallback);
}

QString unmanagedLabelsMessage(const QStringList &labels)
{
    const QString joined = labels.join(QStringLiteral(", "));
    if (labels.size() == 1) {
        //% "Extracted data contains one unmanaged action: %1"
        return translatedWithPlaces(QT_TRID_NOOP("DCmdTightening_Extracted_data_contains_one_unmanaged_action"),
            "Extracted data contains one unmanaged action: %1")
            .arg(joined);
    }
    //% "Extracted data contains %1 unmanaged actions: %2"
    return translatedWithPlaces(QT_TRID_NOOP("DCmdTightening_Extracted_data_contains_unmanaged_actions"),
        "Extracted data contains %1 unmanaged actions: %2")
        .arg(QString::number(labels.size()), joined);
}

/*!
 * The rows of the external data \a value: a list as it is, or the objects of
 * a JSON array held as text. An empty \a error means the value was usable.
 */
QVariantList extractedRows(const QVariant &value, QString &error)
{
    if (value.canConvert<QVariantList>())
        return value.toList();
    if (value.userType() != QMetaType::QString) {
        error = QStringLiteral("ERROR: Incorrect extracted data type: ") + QString::fromLatin1(value.typeName());
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = JsonTools::parseDocument(value.toString().toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = QStringLiteral("ERROR: Incorrect extracted data: JSON parsing error: ") + parseError.errorString();
        return {};
    }
    if (!document.isArray()) {
        error = QStringLiteral("ERROR: Incorrect extracted data: JSON data is not an array");
        return {};
    }
    QVariantList rows;
    const QJsonArray elements = document.array();
    for (const QJsonValue &element : elements) {
        if (!element.isObject()) {
            D_STATIC_LOG(critical) << "Warning: Skipping non-object element in JSON array";
            continue;
        }
        rows.append(element.toObject().toVariantMap());
    }
    return rows;
}

/*!
 * Which field of a row feeds which action parameter, from the step's
 * "parametersList" items {"name": display name, "value": field}; a later
 * item for the same parameter wins. An empty \a error means every item was
 * usable.
 */
QMap<QString, QString> parameterMapping(
    const QVariantList &items, const QMap<QString, QString> &parameterKeys, QString &error)
{
    QMap<QString, QString> mapping;
    for (const QVariant &item : items) {
        if (!item.canConvert<QVariantMap>()) {
            error = QStringLiteral("ERROR: parameters list item is not a map");
            return {};
        }
        const QVariantMap entry = item.toMap();
        const QString key = parameterKeys.value(entry.value(QStringLiteral("name")).toString());
        if (key.isEmpty()) {
            error = QStringLiteral("ERROR: parameters list is invalid");
            return {};
        }
        mapping.insert(key, entry.value(QStringLiteral("value")).toString());
    }
    return mapping;
}

//! The labels of the actions of every list of \a lists.
QSet<QString> labelsOf(std::initializer_list<const OLM_Action *> lists)
{
    QSet<QString> labels;
    for (const OLM_Action *actions : lists) {
        for (const QSharedPointer<Action> &action : actions->m_items) {
            if (action)
                labels.insert(action->getLabel());
        }
    }
    return labels;
}

/*!
 * The rows that carry \a labelField, by that field's text (a later row of
 * the same label wins). The labels that none of \a knownLabels matches go
 * to \a unmanaged, each once, in row order.
 */
QMap<QString, QVariantMap> rowsByLabel(
    const QVariantList &rows, const QString &labelField, const QSet<QString> &knownLabels, QStringList &unmanaged)
{
    QMap<QString, QVariantMap> byLabel;
    for (const QVariant &row : rows) {
        if (!row.canConvert<QVariantMap>())
            continue;
        const QVariantMap fields = row.toMap();
        if (!fields.contains(labelField))
            continue;
        const QString label = fields.value(labelField).toString();
        byLabel.insert(label, fields);
        if (!knownLabels.contains(label) && !unmanaged.contains(label))
            unmanaged.append(label);
    }
    return byLabel;
}

} // namespace

void DCmdStart::enterProcessing()
{
    addInstruction(QStringLiteral("tool"), QStringLiteral("getDirection"), QVariantMap(), c_toolTimeoutMs,
        DReplyCallback(this, &DCmdStart::onDirectionReply));
    m_stepType = getParameterValue(QStringLiteral("type"), QString()).toString();

    if (m_stepType == c_typeTightening || m_stepType == c_typeVision) {
        // The runner's answer carries nothing these types use, so the run does not wait for it.
        sendEvent(QStringLiteral("updateSequenceParameters"), QVariantMap());
        decideSequenceMode();
        return;
    }
    if (m_stepType == c_typeExternal) {
        m_extractFrom = getParameterValue(QStringLiteral("extractFrom"), QString()).toString();
        if (m_extractFrom.isEmpty()) {
            D_LOG(critical) << "ERROR: ExtractFrom is empty";
            // A step that could not run must not end OK, even when it has no action to count as to do.
            m_stepValid = false;
            m_stateMachine->submitEvent(QStringLiteral("TrStepAborted"));
        }
        sendEvent(QStringLiteral("updateSequenceParameters"), QVariantMap());
        return;
    }
    D_LOG(critical) << "ERROR: Step type is incorrect";
    m_stepValid = false;
    m_stateMachine->submitEvent(QStringLiteral("TrStepAborted"));
}

void DCmdStart::onUpdateSequenceParameters(const QUuid &, const QString &, const QVariantMap &parameters)
{
    // Data coming once the step's work is over, or after it was aborted for
    // want of a variable to read, must neither report a start nor run actions.
    if (m_stepType != c_typeExternal || m_stepCompleted || m_extractFrom.isEmpty()
        || !parameters.contains(QStringLiteral("parameters")))
        return;
    // Once the run has started on the data, new data would drop actions
    // under it, the running one too, and start the run a second time.
    if (!m_stateMachine->isActive(QStringLiteral("PsProcessing"))) {
        D_LOG(warning) << "WARNING: sequence parameters ignored: the run of the step has already started";
        return;
    }

    const QVariantMap sequenceParameters = parameters.value(QStringLiteral("parameters")).toMap();
    if (!sequenceParameters.contains(m_extractFrom)) {
        reportStepError(QStringLiteral("ERROR: Variable to extract data from has not been found"), QString());
        return;
    }
    QString error;
    const QVariantList rows = extractedRows(sequenceParameters.value(m_extractFrom), error);
    if (!error.isEmpty()) {
        reportStepError(error, QString());
        return;
    }
    const QString noAction = QStringLiteral("ERROR: No action available from extracted data");
    if (rows.isEmpty()) {
        reportStepError(noAction, QString());
        return;
    }

    const QMap<QString, QString> mapping = parameterMapping(
        getParameterValue(QStringLiteral("parametersList"), QVariantList()).toList(), m_parameterKeys, error);
    if (!error.isEmpty()) {
        reportStepError(error, QString());
        return;
    }

    QStringList unmanaged;
    const QMap<QString, QVariantMap> byLabel
        = rowsByLabel(rows, mapping.value(c_label, c_label), labelsOf({ &m_todoActions, &m_doneActions }), unmanaged);
    // Rows that name no action at all would leave nothing to run, and the
    // step would end OK without a single tightening.
    if (byLabel.isEmpty()) {
        reportStepError(noAction, QString());
        return;
    }
    if (!unmanaged.isEmpty()) {
        reportStepError(unmanagedLabelsMessage(unmanaged),
            QStringLiteral("ERROR: extracted data contains %1 unmanaged actions: %2")
                .arg(QString::number(unmanaged.size()), unmanaged.join(QStringLiteral(", "))));
        return;
    }

    m_externalActionsParameters.clear();
    QList<int> withoutRow;
    for (int i = 0; i < m_todoActions.length(); ++i) {
        const QSharedPointer<Action> action = m_todoActions.m_items.at(i);
        if (!action)
            D_LOG(critical) << "ERROR: Invalid action pointer at index" << i;
        if (!extractLabelParameters(byLabel, mapping, action))
            withoutRow.append(i);
    }
    // Highest index first, so that the indexes still to remove stay valid.
    for (int i = withoutRow.size() - 1; i >= 0; --i)
        m_todoActions.removeAt(withoutRow.at(i));
    for (const QSharedPointer<Action> &action : qAsConst(m_doneActions.m_items))
        extractLabelParameters(byLabel, mapping, action);

    // The index of a continued run was taken on the whole list: take it
    // again on the actions that are left, before the run starts on it.
    m_todoCount = m_todoActions.length();
    if (!m_reworkMode && m_isContinue && m_sequenceType == QLatin1String("sequential")) {
        m_currentIndex = getNextTodoActionIndex();
        if (m_currentIndex < m_todoActions.length() && m_todoActions.m_items.at(m_currentIndex))
            m_todoActions.m_items.at(m_currentIndex)->setParameter(QStringLiteral("continueMode"), true);
    }
    decideSequenceMode();
}

bool DCmdStart::extractLabelParameters(const QMap<QString, QVariantMap> &rowsByLabel,
    const QMap<QString, QString> &mapping, const QSharedPointer<Action> &action)
{
    if (!action)
        return false;
    const auto found = rowsByLabel.constFind(action->getParameter(c_label).toString());
    if (found == rowsByLabel.constEnd())
        return false;

    const QVariantMap &row = found.value();
    QVariantMap entry;
    for (auto it = mapping.constBegin(); it != mapping.constEnd(); ++it) {
        const QString &field = it.value();
        if (field.isEmpty())
            continue;
        if (!row.contains(field)) {
            D_LOG(critical).noquote() << "ERROR: extracted data does not contained parameter" << field;
            continue;
        }
        action->setParameter(it.key(), row.value(field));
        entry.insert(it.key(), row.value(field));
    }
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        entry.insert(it.key(), it.value());
    m_externalActionsParameters.insert(action->id(), entry);
    return true;
}

} // namespace TighteningStep
