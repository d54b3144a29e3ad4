/*
 * Gives step plug-ins their common type, version and "typeName" property, and declares the command
 * that the derived class builds.
 */
#include <step_frame/d_abstract_step_plugin.h>

#include <plugins_management/commands/d_abstract_command.h>
#include <utilities/tools/d_utilities_versions.h>

DAbstractStepPlugin::DAbstractStepPlugin(const QUuid &pluginUuid, const QString &pluginName, const char *subType,
                                         const QUuid &objectUuid, QObject *parent)
    : DAbstractPlugin(pluginUuid, pluginName, IPlugin::Step, stepPluginVersion(), objectUuid, parent, false)
    , m_subType(subType)
{
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(m_subType), false);
}

DAbstractStepPlugin::~DAbstractStepPlugin() = default;

quint64 DAbstractStepPlugin::stepPluginVersion()
{
    return versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.'));
}

const char *DAbstractStepPlugin::pluginSubTypeName() const
{
    // Points into m_subType, so it is valid only as long as the plug-in lives.
    return m_subType.constData();
}

void DAbstractStepPlugin::initPluginCommands()
{
    // The declaration comes before the signal, so that commandNames() already includes the step's
    // command.
    declareInstructionCommand(newStepCommand());
    emit sigCommandsInitDone(objectUuid(), commandNames());
}
