/*
 * Converts four status enums to the words stored in the results database and back, using one word
 * table per enum for both directions. An enum's numeric value is its position in its table. An
 * enum value beyond the table becomes "UNDEFINED" and an unknown word becomes Undefined, so
 * neither direction reports an error.
 */
#include <results_management/results_database_status.h>

#include <QLatin1String>

#include <array>

namespace ResultsDatabaseStatus {

namespace {

const QLatin1String undefinedText("UNDEFINED");

// The stored words, indexed by the enum value; index 0 is always Undefined.
template<typename Status, std::size_t N>
QString textOf(const std::array<QLatin1String, N> &texts, Status status)
{
    // A negative enum value becomes a huge index here, so the single comparison with N covers both
    // ends.
    const auto index = static_cast<std::size_t>(status);
    return index < N ? QString(texts[index]) : QString(undefinedText);
}

template<typename Status, std::size_t N>
Status statusOf(const std::array<QLatin1String, N> &texts, const QString &text)
{
    // Index 0 needs no comparison, as the fallback gives the same result for "UNDEFINED". The
    // match is case-sensitive: "ok" reads as Undefined.
    for (std::size_t index = 1; index < N; ++index) {
        if (text == texts[index])
            return static_cast<Status>(index);
    }
    return Status::Undefined;
}

// The order has to follow the enumerators, since moving a word changes the value it is read as.
const std::array<QLatin1String, 7> actionTexts{undefinedText,           QLatin1String("PENDING"),
                                               QLatin1String("TODO"),   QLatin1String("FAILED"),
                                               QLatin1String("DONE"),   QLatin1String("SKIP"),
                                               QLatin1String("DISABLED")};
const std::array<QLatin1String, 4> stepTexts{undefinedText, QLatin1String("IN_PROGRESS"), QLatin1String("NOK"),
                                             QLatin1String("OK")};
// Positions differ between tables: "OK" is 2 here but 3 for steps.
const std::array<QLatin1String, 4> eventTexts{undefinedText, QLatin1String("NOK"), QLatin1String("OK"),
                                              QLatin1String("SKIP")};
const std::array<QLatin1String, 5> sequenceTexts{undefinedText, QLatin1String("TODO"), QLatin1String("IN_PROGRESS"),
                                                 QLatin1String("FAILED"), QLatin1String("DONE")};

} // namespace

QString toString(ActionStatus status)
{
    return textOf(actionTexts, status);
}

QString toString(StepStatus status)
{
    return textOf(stepTexts, status);
}

QString toString(EventStatus status)
{
    return textOf(eventTexts, status);
}

QString toString(SequenceStatus status)
{
    return textOf(sequenceTexts, status);
}

ActionStatus toActionStatus(const QString &text)
{
    return statusOf<ActionStatus>(actionTexts, text);
}

StepStatus toStepStatus(const QString &text)
{
    return statusOf<StepStatus>(stepTexts, text);
}

EventStatus toEventStatus(const QString &text)
{
    return statusOf<EventStatus>(eventTexts, text);
}

SequenceStatus toSequenceStatus(const QString &text)
{
    return statusOf<SequenceStatus>(sequenceTexts, text);
}

} // namespace ResultsDatabaseStatus
