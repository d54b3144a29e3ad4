/*
 * Supplies the STANLEY tool tests with their set-up data and turns raw bus traffic into values
 * that can be compared. One reader follows the instructions that went down to a device, the others
 * the replies that came back up to the step.
 */
#include "stanley_tool_bench.h"

#include <test_support/plugin_files.h>

namespace StanleyToolTest {

QStringList pluginFiles(const QStringList &others)
{
    return QStringList { StationTest::pluginFile(QStringLiteral("plgn_device_stanley")),
        StationTest::pluginFile(QStringLiteral("plgn_tool_stanley")),
        StationTest::pluginFile(QStringLiteral("plgn_tool_stanley_riveter")) }
    + others;
}

QVariantMap toolParameters()
{
    return { { QStringLiteral("name"), QStringLiteral("R1") },
        { QStringLiteral("parameters"),
            QVariantMap { { QStringLiteral("serialNumber"), QStringLiteral("SN-1") },
                { QStringLiteral("validityDate"), QStringLiteral("2030-01-31") } } } };
}

QList<Sent> instructionsTo(const StationTest::BusRelay &relay, const QUuid &device)
{
    QList<Sent> sent;
    for (const StationTest::BusMessage &message : relay.received(IMessenger::Instruction, device)) {
        QVariantMap parameters = message.body.value(QStringLiteral("instructionParameters")).toMap();
        // The timeout is taken out into its own member, so tests can compare the remaining
        // parameters as a whole map.
        const int replyTimeout = parameters.take(QStringLiteral("replyTimeout")).toInt();
        parameters.remove(QStringLiteral("parentInstructionId"));
        sent.append({ message.body.value(QStringLiteral("commandName")).toString(), parameters, replyTimeout });
    }
    return sent;
}

QStringList namesOf(const QList<Sent> &instructions)
{
    QStringList names;
    for (const Sent &instruction : instructions)
        names.append(instruction.name);
    return names;
}

QList<QVariantMap> events(const StationTest::DeviceBench::Exchange &exchange)
{
    QList<QVariantMap> found;
    for (const QVariantMap &reply : exchange.replies) {
        const QVariant event = reply.value(QStringLiteral("eventData"));
        // Only neighbours are compared: A, A, B, A gives A, B, A, so an equal event after a
        // different one still counts.
        if (event.isValid() && (found.isEmpty() || found.last() != event.toMap()))
            found.append(event.toMap());
    }
    return found;
}

bool closed(const StationTest::DeviceBench::Exchange &exchange)
{
    // The key's presence decides, whatever its value; no reply at all counts as open.
    return !exchange.replies.isEmpty() && exchange.replies.last().contains(QStringLiteral("orderFinished"));
}

QString SummaryTranslator::translate(
    const char *context, const char *sourceText, const char *disambiguation, int n) const
{
    // An id-based lookup passes the id as the source text. The null string returned for other ids
    // means "not found", so those stay bare ids.
    Q_UNUSED(context)
    Q_UNUSED(disambiguation)
    Q_UNUSED(n)
    if (qstrcmp(sourceText, "DCmdStart_Prog_1_F_2N_S_3") == 0)
        return QStringLiteral("Prog %1 F %2N S %3");
    return QString();
}

} // namespace StanleyToolTest
