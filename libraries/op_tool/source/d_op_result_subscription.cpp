/*
 * Builds the map that asks the controller for a result subscription, and reads the maps that come
 * back from it. declare() gives a command its parameters with defaults, and request() reads them
 * back under the same keys. The readers look data fields up by their number, written in decimal as
 * the map key, and treat absent or unparsable text as missing. No state is kept between calls:
 * everything comes in through the arguments and leaves as a return value or in the event being
 * filled.
 */
#include <op_tool/d_op_result_subscription.h>

#include <plugins_management/commands/d_abstract_command.h>

#include <QCoreApplication>
#include <QStringList>

namespace OpTool {

namespace OpResultSubscription {

namespace {

// Each key is shared by declare() and request(), so a parameter is read under exactly the name it
// was declared with.
const QString c_midId = QStringLiteral("mid_id");
const QString c_revision = QStringLiteral("revision");
const QString c_midParam = QStringLiteral("mid_param");
const QString c_midIdUnsubscribe = QStringLiteral("mid_id_unsubscribe");
const QString c_midIdResult = QStringLiteral("mid_id_result");
const QString c_midIdAck = QStringLiteral("mid_id_ack");

} // namespace

void declare(DAbstractCommand &command)
{
    const QString ui16 = QStringLiteral("ui16");
    command.setDescription(QStringLiteral("Start listening"));
    // The four message numbers form one set: by default 60 subscribes, 61 carries the result, 62
    // acknowledges it and 63 unsubscribes. Override them together.
    command.declareAParameter(c_midId, ui16, QStringLiteral("Mid number to request for subscription"), QVariant(60));
    command.declareAParameter(c_revision, ui16, QStringLiteral("variant of the anatomy of the message"), QVariant(1));
    command.declareAParameter(c_midParam, QStringLiteral("varM"), QStringLiteral("Payload of the message"), QVariantMap());
    command.declareAParameter(
        c_midIdUnsubscribe, ui16, QStringLiteral("Mid number to request for unsubscription"), QVariant(63));
    command.declareAParameter(
        c_midIdResult, ui16, QStringLiteral("Mid number of expected message result"), QVariant(61));
    command.declareAParameter(c_midIdAck, ui16, QStringLiteral("If subscription expect an ack"), QVariant(62));
    // request() does not forward this one; it concerns the tool's own numbering, not the device.
    command.declareAParameter(QStringLiteral("lastEventCountNo"), QStringLiteral("uint"),
        QStringLiteral("The last result number the run stored: the tool's numbers go on after it"));
    command.declareAResult(QStringLiteral("eventData"), QStringLiteral("varM"), QStringLiteral("Data from subscription"));
}

QVariantMap request(const DAbstractCommand &command, const QVariant &spindle)
{
    return {
        { c_midId, command.getParameterValue(c_midId).toUInt() },
        { c_revision, command.getParameterValue(c_revision).toInt() },
        { c_midParam, command.getParameterValue(c_midParam) },
        { c_midIdUnsubscribe, command.getParameterValue(c_midIdUnsubscribe).toUInt() },
        { QStringLiteral("spindle_Id"), spindle },
        { c_midIdResult, command.getParameterValue(c_midIdResult) },
        { c_midIdAck, command.getParameterValue(c_midIdAck) },
        { QStringLiteral("subscription"), true },
    };
}

// Only an explicit false counts: {"doneOk": false} gives true, while a reply without the key, such
// as plain event data, gives false.
bool endedUndone(const QVariantMap &reply)
{
    const auto doneOk = reply.constFind(QStringLiteral("doneOk"));
    return doneOk != reply.constEnd() && !doneOk->toBool();
}

// One key that parses as a decimal number is enough: {"4": ...} gives true, {"unreadable": ...}
// alone gives false.
bool holdsDataFields(const QVariantMap &parameters)
{
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
        bool number = false;
        it.key().toUInt(&number, 10);
        if (number)
            return true;
    }
    return false;
}

// Returns 0 both for a missing or unparsable field and for a real zero, so callers cannot tell
// these apart. Padding is accepted: " 007" gives 7.
quint32 numberField(const QVariantMap &fields, int number)
{
    bool readable = false;
    const quint32 value = fields.value(QString::number(number)).toByteArray().trimmed().toUInt(&readable, 10);
    return readable ? value : 0;
}

// The job wins when it is not 0: job 3 with set 5 gives 3, job 0 or absent with set 5 gives 5, and
// neither gives 0.
quint32 presetNo(const QVariantMap &fields)
{
    const quint32 job = numberField(fields, CeFieldJob);
    return job != 0 ? job : numberField(fields, CeFieldParameterSet);
}

void addControllerRecord(QVariantMap &event, const QVariantMap &fields)
{
    // What a result lacks is not recorded: a missing status is no "low" one.
    const auto field = [&fields](int number) { return fields.value(QString::number(number)).toByteArray().trimmed(); };
    bool readable = false;
    // Parsed as 64 bits, so an id above 4294967295 is still kept.
    const qulonglong id = field(CeFieldTighteningId).toULongLong(&readable, 10);
    if (readable)
        event.insert(QStringLiteral("tighteningId"), id);
    if (!field(CeFieldTimeStamp).isEmpty())
        event.insert(QStringLiteral("controllerTime"), QString::fromLatin1(field(CeFieldTimeStamp)));

    QStringList causes;
    // Each status read, and its cause when it is not OK.
    const auto takeStatus = [&](int number, const char *key, const char *lowId, const char *highId) {
        const uint status = field(number).toUInt(&readable, 10);
        if (!readable)
            return;
        event.insert(QLatin1String(key), status);
        // A status that is neither low nor high is still recorded, but adds no cause.
        if (status == CeLimitLow)
            causes.append(qtTrId(lowId));
        else if (status == CeLimitHigh)
            causes.append(qtTrId(highId));
    };
    //% "torque low"
    takeStatus(CeFieldTorqueStatus, "torqueStatus", QT_TRID_NOOP("OpTool_torque_low"),
        //% "torque high"
        QT_TRID_NOOP("OpTool_torque_high"));
    //% "angle low"
    takeStatus(CeFieldAngleStatus, "angleStatus", QT_TRID_NOOP("OpTool_angle_low"),
        //% "angle high"
        QT_TRID_NOOP("OpTool_angle_high"));
    // Also protects the access to the first character below, which needs a non-empty text.
    if (causes.isEmpty())
        return;
    // With untranslated texts, low torque and high angle give "Torque low, angle high".
    QString cause = causes.join(QStringLiteral(", "));
    cause[0] = cause.at(0).toUpper();
    event.insert(QStringLiteral("nokCause"), cause);
}

bool isUnreadable(const QVariantMap &parameters)
{
    // The key's presence alone decides; its value is not looked at.
    return parameters.contains(QStringLiteral("unreadable"));
}

QString unreadableText()
{
    //% "The controller's answer could not be read"
    return qtTrId("OpTool_The_controller_s_answer_could_not_be_read");
}

} // namespace OpResultSubscription

} // namespace OpTool
