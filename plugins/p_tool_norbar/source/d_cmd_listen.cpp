/*
 * Turns a reading pushed by the Haitor device into an "eventData" update for the step. The free
 * helpers derive the verdict, the shown torque and the reading's number from its texts;
 * eventDataReceived gathers them into one map, has the tool's identity stamped on it, adds the
 * summary and passes it to commandUpdateResult. The subscription is left to the base class, and
 * nothing is remembered from one reading to the next.
 */
#include "d_cmd_listen.h"

#include <plugins_management/tightening/d_tool_identity.h>
#include <utilities/tools/d_utilities_conversions.h>
#include <utilities/logging/d_utilities_log.h>
#include <wrench_tool/d_wrench_values.h>

#include <QLocale>

#include <cmath>

namespace NorbarTool {

namespace {

const QString c_eventData = QStringLiteral("eventData");
const QString c_ok = QStringLiteral("OK");

enum EventStatus { CeNotJudged = 0, CeTighteningOk = 1, CeTighteningNok = 2 };

// The direction decides first, so a loosening whose "torqueStatus" is "NOK" gives 0, not 2. The
// texts are compared exactly: "c" or "ok" does not match.
int eventStatus(const QVariantMap &event)
{
    if (event.value(QStringLiteral("direction"), QString()).toString() != QLatin1String("C"))
        return CeNotJudged;
    // A missing status reads as "NOK", so direction "C" with a good torque but no angle status
    // gives 2.
    const bool torqueOk = event.value(QStringLiteral("torqueStatus"), QStringLiteral("NOK")).toString() == c_ok;
    const bool angleOk = event.value(QStringLiteral("angleStatus"), QStringLiteral("NOK")).toString() == c_ok;
    return torqueOk && angleOk ? CeTighteningOk : CeTighteningNok;
}

//! The wrench's torque text as the decimal number it is ("12.5", "250"); "0" when it is none.
QString torqueShown(const QVariant &torque)
{
    bool ok = false;
    const double value = torque.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

/*!
 * The reading's own number, which the wrench counts its tightenings by: a
 * reading the radio module hands on twice keeps it, the next tightening
 * has another. Without one, the number of the device's delivery.
 */
int readingId(const QVariantMap &reading)
{
    bool isNumber = false;
    // The conversion flag decides, not the value: "0" is a number of its own, while an empty text
    // falls back to the delivery's number.
    const int number = reading.value(QStringLiteral("readingNumber")).toString().trimmed().toInt(&isNumber);
    return isNumber ? number : reading.value(QStringLiteral("eventCountNo"), 0).toInt();
}

} // namespace

DCmdListen::DCmdListen(const QVariantMap &parameters, QObject *parent)
    : DSubscriptionListen(parameters, parent)
{
}

DCmdListen::DCmdListen(QObject *parent)
    : DCmdListen(QVariantMap(), parent)
{
}

DCmdListen::~DCmdListen() = default;

QSharedPointer<ICommand> DCmdListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListen>(new DCmdListen(parameters, parent()));
}

bool DCmdListen::eventDataReceived(quint64 instructionId, const QVariantMap &reply)
{
    if (!reply.contains(c_eventData)) {
        D_LOG(critical) << "ERROR: No event data provided for instructionId =" << instructionId;
        return false;
    }
    const QVariantMap reading = reply.value(c_eventData).toMap();
    const int program = reading.value(QStringLiteral("progId"), 0).toInt();
    const int angle = reading.value(QStringLiteral("snugTorqueAngle"), 0).toInt();

    // Kept as received, because the hundredths and the summary each read it their own way: "12.5"
    // becomes 1250 in one and "12.5" in the other.
    const QVariant torque = reading.value(QStringLiteral("convertedTorque"), 0);
    QVariantMap event { { QStringLiteral("status"), eventStatus(reading) }, { QStringLiteral("presetNo"), program },
        { QStringLiteral("convertedTorque"), convDecimalToHundredths(torque.toString()) },
        { QStringLiteral("snugTorqueAngle"), angle }, { QStringLiteral("eventCountNo"), readingId(reading) } };
    // The reading's entries are picked by name above, so a "toolName" sent by the device does not
    // reach the event.
    stampToolIdentity(*this, event);
    event.insert(QStringLiteral("abstract"),
        WrenchTool::resultSummary(QString::number(program), torqueShown(torque), QString::number(angle)));
    commandUpdateResult(c_eventData, event);
    return true;
}

} // namespace NorbarTool
