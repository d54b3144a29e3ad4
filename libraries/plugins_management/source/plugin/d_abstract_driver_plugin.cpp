#include <plugins_management/plugin/d_abstract_driver_plugin.h>

#include <plugins_management/commands/d_abstract_command.h>
#include <plugins_management/workers/d_abstract_worker.h>
#include <utilities/tools/d_utilities_versions.h>

DAbstractDriverPlugin::DAbstractDriverPlugin(const QUuid &pluginUuid, const QString &pluginName,
                                             const QUuid &objectUuid, QObject *parent)
    : DAbstractDriverPlugin(pluginUuid, pluginName, IPlugin::Driver, objectUuid, parent)
{
}

DAbstractDriverPlugin::DAbstractDriverPlugin(const QUuid &pluginUuid, const QString &pluginName, IPlugin::Type type,
                                             const QUuid &objectUuid, QObject *parent)
    : DAbstractPlugin(pluginUuid, pluginName, type, driverVersion(), objectUuid, parent, false)
{
    setProperty(QStringLiteral("typeName"), QString(QLatin1String("")), false);
}

DAbstractDriverPlugin::~DAbstractDriverPlugin()
{
    releaseWorker();
}

quint64 DAbstractDriverPlugin::driverVersion()
{
    return versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.'));
}

const char *DAbstractDriverPlugin::pluginSubTypeName() const
{
    return "";
}

DAbstractWorker *DAbstractDriverPlugin::worker() const
{
    return m_worker.data();
}

void DAbstractDriverPlugin::initPluginCommands()
{
    initAbstractCommands();
    const QList<DAbstractCommand *> commands = driverCommands();
    for (DAbstractCommand *command : commands)
        declareInstructionCommand(command);

    // One worker per instance: a repeated initialisation keeps the bound one,
    // and the bus handlers declared with it.
    if (!m_worker) {
        m_worker = makeWorker(objectName());
        if (m_worker)
            initLocalDestination(m_worker.data());
        declareBusCommands();
    }

    emit sigCommandsInitDone(objectUuid(), commandNames());
}

void DAbstractDriverPlugin::releaseWorker()
{
    if (!m_worker)
        return;
    // The worker's own destructor aborts its socket; deleting it here, on the
    // instance's thread, keeps its timers from firing in a finished thread.
    delete m_worker.data();
    m_worker.clear();
}
