/*
 * Reduces a device's listening reply to one number or one level, and judges a run of numbers
 * against a condition. readingOf and levelOf both fetch their content through valuesOf, which
 * undoes the driver's extra wrapping, and both hand a refusal back in their result instead of
 * logging it. EdgeWatch carries the previous reading from call to call, so an instance serves one
 * run and must be given its readings in order.
 */
#include <gpio_tool/gpio_tool_edges.h>

#include <QHash>
#include <QVariantList>

namespace GpioTool {

EdgeMode edgeModeOf(const QString &edge)
{
    static const QHash<QString, EdgeMode> modes {
        { QStringLiteral("HL"), EdgeMode::HighLevel },
        { QStringLiteral("LL"), EdgeMode::LowLevel },
        { QStringLiteral("RE"), EdgeMode::RisingEdge },
        { QStringLiteral("FE"), EdgeMode::FallingEdge },
    };
    return modes.value(edge, EdgeMode::None);
}

bool EdgeWatch::take(int reading)
{
    bool holds = false;
    switch (m_mode) {
    case EdgeMode::None:
        break;
    case EdgeMode::HighLevel:
        // Exactly 1, not just above 0: a reading of 2 is neither a high nor a low level.
        holds = reading == 1;
        break;
    case EdgeMode::LowLevel:
        holds = reading == 0;
        break;
    case EdgeMode::RisingEdge:
        // Any increase counts, not only 0 to 1: 3 after 2 is a rising edge, 3 after 3 is none.
        holds = m_hasPrevious && reading > int(m_previous);
        break;
    case EdgeMode::FallingEdge:
        holds = m_hasPrevious && reading < int(m_previous);
        break;
    }
    // Stored only after the judgement; stored earlier, the reading would be compared with itself
    // and no edge would be seen.
    m_previous = quint16(reading);
    m_hasPrevious = true;
    return holds;
}

namespace {

//! The content of \a reply's "values"; false when it has none.
bool valuesOf(const QVariantMap &reply, QVariant &content)
{
    const QString valuesKey = QStringLiteral("values");
    const auto found = reply.constFind(valuesKey);
    if (found == reply.constEnd())
        return false;
    content = *found;
    // The board's GPIO driver wraps its list once more, as {"values": {"values": [level]}}.
    const QVariantMap wrapped = content.userType() == QMetaType::QVariantMap ? content.toMap() : QVariantMap();
    // Only a map whose single key is "values" is unwrapped, and only by one layer. Another map
    // stays as it is, and both callers refuse it.
    if (wrapped.size() == 1 && wrapped.contains(valuesKey))
        content = wrapped.value(valuesKey);
    return true;
}

} // namespace

Reading readingOf(const QVariantMap &reply, ReadingForm form)
{
    Reading reading;
    QVariant content;
    if (!valuesOf(reply, content)) {
        reading.fault = QStringLiteral("ERROR: reply does not contain values");
        return reading;
    }
    const QVariant *values = &content;
    if (values->userType() != QMetaType::QVariantList) {
        bool isNumber = false;
        // Numeric text converts as well, so "1" passes as a plain number while "high" does not.
        const uint number = values->toUInt(&isNumber);
        if (form == ReadingForm::ListIntegerOrNumber && isNumber) {
            reading.ok = true;
            reading.value = int(quint16(number));
        } else {
            reading.fault = QStringLiteral("ERROR: reply does not have the correct format");
        }
        return reading;
    }
    const QVariantList list = values->toList();
    if (list.size() != 1) {
        reading.fault = QStringLiteral("ERROR: reply does not have the correct size");
        return reading;
    }
    reading.ok = true;
    // 70000 becomes 4464 as a word but stays 70000 as an integer, and -1 keeps its sign only as an
    // integer. An element that does not convert reads as 0.
    reading.value = form == ReadingForm::ListWord ? int(quint16(list.first().toUInt())) : list.first().toInt();
    return reading;
}

Level levelOf(const QVariantMap &reply)
{
    Level level;
    QVariant content;
    if (!valuesOf(reply, content)) {
        level.fault = LevelFault::NoValues;
        return level;
    }
    if (content.userType() == QMetaType::QVariantList) {
        const QVariantList list = content.toList();
        if (list.size() != 1) {
            level.fault = LevelFault::ListSize;
            // An empty list leaves 0 here, the same as the default, so the fault must be looked at
            // first.
            level.listSize = list.size();
            return level;
        }
        level.ok = true;
        level.active = list.first().toBool();
        return level;
    }
    bool isNumber = false;
    // A map is never converted, so isNumber stays false and it ends as a Shape fault.
    const uint number = content.userType() == QMetaType::QVariantMap ? 0u : content.toUInt(&isNumber);
    if (!isNumber) {
        level.fault = LevelFault::Shape;
        return level;
    }
    level.ok = true;
    level.active = number != 0;
    return level;
}

} // namespace GpioTool
