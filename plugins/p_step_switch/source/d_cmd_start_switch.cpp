/*
 * Chooses the step that follows by testing one sequence parameter against the conditions of this
 * step's actions. executeTheCommand() reads the step map and sets the chart going; the waiting
 * state asks for the sequence parameters, and their arrival runs the actions through evaluate().
 * The result stays in m_chosenOutput until stepDone() reports it as "nextStepId", so it must be
 * settled before "TrStepDone" is submitted. Numbers are compared rounded to whole ones, texts
 * trimmed and in upper case.
 */
#include "d_cmd_start_switch.h"

#include <utilities/logging/d_utilities_log.h>

#include <cmath>

namespace SwitchStep {

namespace {

const QString c_numeric = QStringLiteral("numericValue");
const QString c_alphanumeric = QStringLiteral("alphanumericValue");
const QString c_else = QStringLiteral("ELSE");
const QString c_output = QStringLiteral("output");
const QString c_linkOut = QStringLiteral("link out");

// Always is no value of conditionCodes() but the fallback for a condition not listed there, "ELSE"
// and an empty one included.
enum Code { Always = 0, Inf = 1, InfEq = 2, Sup = 3, SupEq = 4, Equal = 5, Different = 6, Between = 7,
            Outside = 8, Ok = 9, Nok = 10 };

//! A comparison value of an action: its text with "," read as ".", 0 when it is no number.
qint64 comparisonValue(const QVariant &value)
{
    // "2,5" ends as 3 and "-2,5" as -2. An empty "val2" becomes the limit 0.
    QString text = value.toString();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = text.toDouble(&ok);
    return DCmdStartSwitch::roundHalfUp(ok ? number : 0.0);
}

//! The words that stand for OK and NOK when the condition is "OK" or "NOK".
QString okWord(const QString &upper)
{
    // The lists hold capitals only, so the caller converts the text first.
    static const QStringList okWords { QStringLiteral("TRUE"), QStringLiteral("YES"), QStringLiteral("OK"),
                                       QStringLiteral("1"), QStringLiteral("ON") };
    static const QStringList nokWords { QStringLiteral("FALSE"), QStringLiteral("NO"), QStringLiteral("NOK"),
                                        QStringLiteral("KO"), QStringLiteral("0"), QStringLiteral("OFF") };
    if (okWords.contains(upper))
        return QStringLiteral("OK");
    if (nokWords.contains(upper))
        return QStringLiteral("NOK");
    // Any other word stays as it is and then meets neither condition: "MAYBE" is neither OK nor
    // NOK.
    return upper;
}

} // namespace

DCmdStartSwitch::DCmdStartSwitch(const QVariantMap &parameters, QObject *parent)
    : DAbstractStepCommand(QStringLiteral("Switch step"), parameters, parent)
    , m_statesMachine(QSharedPointer<SwitchStatesMachine>::create())
{
    setStatesMachine(m_statesMachine);
    // The entry handlers are set before the chart starts, so no state can be entered without its
    // handler.
    onStateEntered(QStringLiteral("PsWaitingInput"), [this] { onWaitingInputEntered(); });
    onStateEntered(QStringLiteral("PsStepDone"), [this] { stepDone(); });
    startStatesMachine(true);
    declareStepSpecialCommand(QStringLiteral("UpdateSequenceParameters"),
                              [this](const QVariantMap &data) { cmdRcvSeqParameters(data); });
}

DCmdStartSwitch::DCmdStartSwitch(QObject *parent)
    : DCmdStartSwitch(QVariantMap(), parent)
{
}

// The copy takes over the parent only. It builds its own chart and starts without a default or
// chosen output.
QSharedPointer<ICommand> DCmdStartSwitch::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartSwitch>::create(parameters, parent());
}

// Several spellings share one code. The lookup is case-sensitive: "equal" is known, "Equal" is not
// and falls back to Always.
const QHash<QString, int> &DCmdStartSwitch::conditionCodes()
{
    static const QHash<QString, int> c_conditionCodes {
        { QStringLiteral("INF"), Inf },       { QStringLiteral("IEQ"), InfEq },
        { QStringLiteral("IOE"), InfEq },     { QStringLiteral("SUP"), Sup },
        { QStringLiteral("SEQ"), SupEq },     { QStringLiteral("SOE"), SupEq },
        { QStringLiteral("EQU"), Equal },     { QStringLiteral("equal"), Equal },
        { QStringLiteral("DIF"), Different }, { QStringLiteral("NEQ"), Different },
        { QStringLiteral("different"), Different }, { QStringLiteral("BTW"), Between },
        { QStringLiteral("OUT"), Outside },   { QStringLiteral("OK"), Ok },
        { QStringLiteral("NOK"), Nok },
    };
    return c_conditionCodes;
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
qint64 DCmdStartSwitch::roundHalfUp(double value)
{
    return static_cast<qint64>(std::floor(value + 0.5));
}

bool DCmdStartSwitch::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readCommonStepKeys();
    buildActionList(readActionMaps());
    // With several "ELSE" actions the last one sets the default.
    for (const QSharedPointer<Action> &action : qAsConst(actions().m_items)) {
        if (action && action->getParameter(QStringLiteral("condition")).toString() == c_else)
            m_defaultOutput = action->getParameter(c_output).toString();
    }
    m_actionType = getParameterValue(QStringLiteral("actionType")).toString();
    m_parameter = getParameterValue(QStringLiteral("parameter")).toString();

    // The match is exact, so a missing "actionType" is refused as well, before the chart has
    // moved.
    if (m_actionType != c_alphanumeric && m_actionType != c_numeric)
        return refuseStart(QStringLiteral("action does not have a correct type"));

    sendStepStarted(actionCount());
    submitChartEvent(QStringLiteral("TrStartInput"));
    return true;
}

void DCmdStartSwitch::onWaitingInputEntered()
{
    sendUpdateSequenceParameters();
}

// The output comes from the first action that holds, else from the default, else it is "link out"
// with the result not set to OK. An "ELSE" action in the list already holds in evaluate(), so the
// default serves when the parameter is missing or, in numeric mode, is no number.
void DCmdStartSwitch::cmdRcvSeqParameters(const QVariantMap &data)
{
    QString chosen;
    if (data.contains(QStringLiteral("parameters")) && evaluate(data.value(QStringLiteral("parameters")).toMap(), chosen)) {
        m_chosenOutput = chosen;
        setDoneOk(true);
    } else if (!m_defaultOutput.isEmpty()) {
        m_chosenOutput = m_defaultOutput;
        setDoneOk(true);
    } else {
        D_LOG(critical) << "ERROR: default output is empty";
        m_chosenOutput = c_linkOut;
    }
    submitChartEvent(QStringLiteral("TrStepDone"));
}

// List order decides: the first action that holds wins, and those after an "ELSE" are not tried.
// \a output is written only when the result is true.
bool DCmdStartSwitch::evaluate(const QVariantMap &parameters, QString &output)
{
    if (!parameters.contains(m_parameter))
        return false;
    const QVariant value = parameters.value(m_parameter);
    bool numeric = false;
    const double number = value.toDouble(&numeric);
    // Both sides are rounded, so a parameter of 2.4 equals a "val" of "2".
    const qint64 rounded = numeric ? roundHalfUp(number) : 0;

    const QList<QSharedPointer<Action>> list = actions().m_items;
    for (int i = 0; i < list.size(); ++i) {
        const QSharedPointer<Action> &action = list.at(i);
        if (!action) {
            D_LOG(critical) << "ERROR: Action pointer is null at index" << i;
            continue;
        }
        const int code = conditionCodes().value(action->getParameter(QStringLiteral("condition")).toString(), Always);
        bool holds = false;
        if (m_actionType == c_numeric) {
            if (!numeric) {
                D_LOG(critical) << "ERROR: cannot convert value to a numerical value";
                // The value is the same for every action, so the whole search ends here, not just
                // this action.
                return false;
            }
            holds = numericTest(code, rounded, *action);
        } else {
            holds = textTest(code, value, *action);
        }
        if (holds) {
            output = action->getParameter(c_output).toString();
            return true;
        }
    }
    return false;
}

bool DCmdStartSwitch::numericTest(int code, qint64 value, const Action &action) const
{
    const qint64 a = comparisonValue(action.getParameter(QStringLiteral("val")));
    const qint64 b = comparisonValue(action.getParameter(QStringLiteral("val2")));
    // The limits may come in either order and belong to the range: with 10 and 5, Between holds
    // for 5, 7 and 10, Outside for 4 and 11.
    const qint64 lo = qMin(a, b);
    const qint64 hi = qMax(a, b);
    switch (code) {
    case Inf: return value < a;
    case InfEq: return value <= a;
    case Sup: return value > a;
    case SupEq: return value >= a;
    case Equal: return value == a;
    case Different: return value != a;
    case Between: return lo <= value && value <= hi;
    case Outside: return value < lo || value > hi;
    // OK and NOK are conditions on words; a number meets neither, and the search goes on.
    case Ok:
    case Nok: return false;
    default: return true;
    }
}

bool DCmdStartSwitch::textTest(int code, const QVariant &value, const Action &action) const
{
    const QString expected = action.getParameter(QStringLiteral("val")).toString().trimmed().toUpper();
    QString text;
    // A bool reads as "OK" or "NOK" under every condition, so true equals a "val" of "ok" but not
    // "true". Other values are translated only for OK and NOK: "yes" meets OK, yet equals only
    // "yes".
    if (value.type() == QVariant::Bool)
        text = value.toBool() ? QStringLiteral("OK") : QStringLiteral("NOK");
    else if (code == Ok || code == Nok)
        text = okWord(value.toString().trimmed().toUpper());
    else
        text = value.toString().trimmed().toUpper();

    switch (code) {
    case Equal: return text == expected;
    case Different: return text != expected;
    case Ok: return text == QStringLiteral("OK");
    case Nok: return text == QStringLiteral("NOK");
    case Always: return true;
    // An ordering or range condition has no meaning for text. It fails, and the next action is
    // tried.
    default:
        D_LOG(critical) << "ERROR: Condition" << code << "not supported for string comparison";
        return false;
    }
}

void DCmdStartSwitch::stepDone()
{
    QVariantMap returns = finalReturns();
    returns.insert(QStringLiteral("nextStepId"), m_chosenOutput);
    const QList<QSharedPointer<Action>> list = actions().m_items;
    for (int i = 0; i < list.size(); ++i) {
        const QSharedPointer<Action> &action = list.at(i);
        if (!action) {
            D_LOG(critical) << "DCmdStartSwitch::stepDone: action pointer is null at index" << i;
            continue;
        }
        // The action is found again by its output, so the first one with that output is reported,
        // and only that one. With "link out" there may be none, and the step finishes without
        // action events.
        if (action->getParameter(c_output).toString() == m_chosenOutput) {
            sendActionEvents(returns, action->id(), true, c_statusDone);
            break;
        }
    }
    sendStepFinished(returns);
    submitChartEvent(QStringLiteral("TrStepFinished"));
}

} // namespace SwitchStep
