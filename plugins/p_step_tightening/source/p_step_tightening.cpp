#include "p_step_tightening.h"

#include "d_cmd_tightening.h"

#include <utilities/tools/d_utilities_versions.h>

namespace TighteningStep {

namespace {

const char *const c_subTypes = "tightening,externalTightening,vision";

} // namespace

PStepTightening::PStepTightening(const QUuid &objectUuid, QObject *parent)
    : DAbstractPlugin(getPluginId(), getPluginName(), getPluginType(),
                      versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectUuid, parent)
{
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(c_subTypes), false);
}

PStepTightening::~PStepTightening() = default;

QUuid PStepTightening::getPluginId()
{
    return QUuid(QStringLiteral("{5643e712-6ad6-4976-ac38-7077b29f601b}"));
}

QString PStepTightening::getPluginName()
{
    return QStringLiteral("Plugin PStepTightening");
}

IPlugin::Type PStepTightening::getPluginType()
{
    return IPlugin::Step;
}

void PStepTightening::initPluginCommands()
{
    declareInstructionCommand(new DCmdStart(QVariantMap(), this));
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

IPlugin *PStepTightening::createInstance(const QUuid &objectUuid) const
{
    return new PStepTightening(objectUuid);
}

const char *PStepTightening::pluginSubTypeName() const
{
    return c_subTypes;
}

} // namespace TighteningStep
