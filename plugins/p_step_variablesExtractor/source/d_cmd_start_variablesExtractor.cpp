#include "d_cmd_start_variablesExtractor.h"

#include "variables_extractor_states_machine.h"

#include <utilities/logging/d_utilities_log.h>

#include <QRegularExpression>
#include <QRegularExpressionMatch>

namespace VariablesExtractorStep {

namespace {

const QString c_fromTo = QStringLiteral("fromTo");
const QString c_extractedValue = QStringLiteral("extractedValue");

} // namespace

DCmdStartVariablesExtractor::DCmdStartVariablesExtractor(const QVariantMap &parameters, QObject *parent)
    : DAbstractStepCommand(QStringLiteral("Variables ec"), parameters, parent)
{
    setDoneOk(true);
    setStatesMachine(QSharedPointer<QScxmlStateMachine>(new VariablesExtractorStatesMachine));
    onStateEntered(QStringLiteral("PsExtract"), [this] { startExtract(); });
    startStatesMachine();
    // Once the final report is out the frame runs no special command: the
    // runner's answers to the step's own stores change nothing.
    declareStepSpecialCommand(
        QStringLiteral("UpdateSequenceParameters"), [this](const QVariantMap &data) { cmdRcvSeqParameters(data); });
}

DCmdStartVariablesExtractor::DCmdStartVariablesExtractor(QObject *parent)
    : DCmdStartVariablesExtractor(QVariantMap(), parent)
{
}

DCmdStartVariablesExtractor::~DCmdStartVariablesExtractor() = default;

QSharedPointer<ICommand> DCmdStartVariablesExtractor::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartVariablesExtractor>(new DCmdStartVariablesExtractor(parameters, parent()));
}

bool DCmdStartVariablesExtractor::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readCommonStepKeys();
    buildActionList(readActionMaps());
    m_extractFrom = getParameterValue(QStringLiteral("extractFrom")).toString();

    if (actionCount() == 0 || m_extractFrom.isEmpty()) {
        setDoneOk(false);
        D_LOG(critical) << "step does not contain actions or extractFrom empty";
        finishStep();
        return true;
    }
    sendUpdateSequenceParameters();
    return true;
}

void DCmdStartVariablesExtractor::cmdRcvSeqParameters(const QVariantMap &data)
{
    if (!data.contains(QStringLiteral("parameters"))) {
        D_LOG(critical) << "sequence parameters not valid";
        setDoneOk(false);
        finishStep();
        return;
    }
    sendStepStarted(actionCount());
    m_sequenceParameters = data.value(QStringLiteral("parameters")).toMap();
    submitChartEvent(QStringLiteral("TrStartStep"));
}

void DCmdStartVariablesExtractor::startExtract()
{
    const QList<QSharedPointer<Action>> &list = actions().m_items;
    for (int i = 0; i < list.size(); ++i) {
        if (!list.at(i)) {
            D_LOG(critical) << "DCmdStartVariablesExtractor::startExtract: action pointer is null at index" << i;
            setDoneOk(false);
            continue;
        }
        if (!extractWith(*list.at(i)))
            setDoneOk(false);
    }
    finishStep();
}

bool DCmdStartVariablesExtractor::extractWith(Action &action)
{
    if (!m_sequenceParameters.contains(m_extractFrom)) {
        D_LOG(critical) << "variable :" << m_extractFrom << " to extract from is no found";
        return false;
    }
    const QRegularExpression pattern(action.getParameter(QStringLiteral("reg_string")).toString());
    const QRegularExpressionMatch match = pattern.match(m_sequenceParameters.value(m_extractFrom).toString());
    // An invalid pattern matches nothing: the action simply extracts nothing.
    if (!match.hasMatch())
        return true;

    const QString saveIn = action.getParameter(QStringLiteral("saveIn")).toString();
    const QStringList names = pattern.namedCaptureGroups();
    for (int group = 1; group < names.size(); ++group) {
        const QString &name = names.at(group);
        if (name.isEmpty())
            continue;
        // A group that took no part in the match gives an empty text, not a null one.
        const QString captured = match.captured(group).isNull() ? QStringLiteral("") : match.captured(group);
        QString target = name;
        if (name == c_fromTo) {
            action.setParameter(c_extractedValue, captured);
            target = saveIn;
        }
        // An empty saveIn keeps the piece in the action's results only.
        storeSequenceParameter(target, captured, QStringLiteral("the action ") + action.id());
    }
    return true;
}

void DCmdStartVariablesExtractor::finishStep()
{
    // One map for every action: "stepFinished" carries the last action's entries.
    QVariantMap returns = finalReturns();
    const int status = doneOk() ? c_statusDone : c_statusFailed;
    const QList<QSharedPointer<Action>> &list = actions().m_items;
    for (int i = 0; i < list.size(); ++i) {
        const QSharedPointer<Action> &action = list.at(i);
        if (!action) {
            D_LOG(critical) << "DCmdStartVariablesExtractor::finishStep: action pointer is null at index" << i;
            continue;
        }
        returns.insert(QStringLiteral("actionId"), action->id());
        returns.insert(QStringLiteral("results"), QVariantMap { { c_extractedValue, action->getParameter(c_extractedValue) } });
        returns.insert(QStringLiteral("status"), status);
        sendStepEvent(QStringLiteral("actionStarted"), returns);
        sendStepEvent(QStringLiteral("actionReady"), returns);
        sendStepEvent(QStringLiteral("actionFinished"), returns);
    }
    sendStepFinished(returns);
    submitChartEvent(QStringLiteral("TrStepFinished"));
}

} // namespace VariablesExtractorStep
