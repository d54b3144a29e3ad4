/*
 * Sets up the step plug-in: the constructor publishes the sub types as a property, and
 * initPluginCommands registers the start command before it announces the command names.
 */
#include "p_step_tightening.h"

#include "d_cmd_tightening.h"

#include <utilities/tools/d_utilities_versions.h>

namespace TighteningStep {

namespace {

const char *const c_subTypes = "tightening,externalTightening,vision";

} // namespace

PStepTightening::PStepTightening(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectUuid, parent)
{
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(c_subTypes), false);
}

PStepTightening::~PStepTightening() = default;

void PStepTightening::initPluginCommands()
{
    declareInstructionCommand(new DCmdStart(QVariantMap(), this));
    // Comes after the declaration, so that the list of names it carries can include DCmdStart.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

const char *PStepTightening::pluginSubTypeName() const
{
    return c_subTypes;
}

} // namespace TighteningStep
