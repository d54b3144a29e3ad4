/*
 * Collects the ids of the element's digital outputs from its channel section and writes 0 to them
 * through the base class, which counts the replies and reports the outcome.
 */
#include "d_cmd_init.h"

#include <gpio_tool/gpio_tool_channels.h>

namespace OlvanGpioTool {

DCmdInit::DCmdInit(const QVariantMap &parameters, QObject *parent)
    : DOutputWriteCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Set the tool to initial state (every output pin cleared)"));
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdInit::DCmdInit(QObject *parent)
    : DCmdInit(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdInit::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdInit>(new DCmdInit(parameters, parent()));
}

bool DCmdInit::executeTheCommand()
{
    if (!commandExecute())
        return false;
    QStringList outputs;
    for (const QVariantMap &entry : GpioTool::channelEntries(getParametersSection(QStringLiteral("channels")))) {
        const QString id = entry.value(QStringLiteral("id")).toString();
        // The list is completed before anything is written because the base needs the final count
        // first. Entries without an id or with another type are left out of that count.
        if (!id.isEmpty() && GpioTool::channelField(entry, QStringLiteral("type")).toString() == QLatin1String("digitalOutput"))
            outputs.append(id);
    }
    // This must precede the writes, since an unlinked output is counted off inside writeOutput
    // itself. With no outputs the count is 0 and success is reported here.
    expectWrites(outputs.size());
    for (const QString &output : outputs)
        writeOutput(0, output);
    return true;
}

} // namespace OlvanGpioTool
