#include "p_tool_velmar_positioning.h"

#include "be_maintenance_plugin.h"
#include "d_cmd_addPoint.h"
#include "d_cmd_addPointAuto.h"
#include "d_cmd_backup_points.h"
#include "d_cmd_deletePoint.h"
#include "d_cmd_editPoint.h"
#include "d_cmd_getPointState.h"
#include "d_cmd_init_tessaro.h"
#include "d_cmd_loadPoints.h"
#include "d_cmd_pollPointState.h"
#include "d_cmd_reset_points.h"
#include "d_cmd_save_points.h"
#include "d_cmd_set_offset.h"
#include "d_cmd_set_target.h"
#include "d_cmd_stopPointAuto.h"
#include "d_http_load_points_worker.h"
#include <plugins_management/workers/d_local_destination.h>
#include <utilities/tools/d_utilities_versions.h>

#include <QThread>

namespace PositioningTool {

namespace {

// The "positioning" entry of the station's tool types.
constexpr int c_positioningToolType = 1;

} // namespace

PToolVelmarPositioning::PToolVelmarPositioning(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectUuid, parent, false)
{
    setProperty(QStringLiteral("toolType"), c_positioningToolType, false);
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
    registerPanelTypes();
}

PToolVelmarPositioning::~PToolVelmarPositioning()
{
    stopLoadPointsWorker();
}

const char *PToolVelmarPositioning::pluginSubTypeName() const
{
    return "positioning";
}

QObject *PToolVelmarPositioning::loadPointsWorker() const
{
    return m_worker.data();
}

void PToolVelmarPositioning::initPluginCommands()
{
    declareInstructionCommand(new DCmdInitTessaro(this));
    declareInstructionCommand(new DCmdAddPoint(this));
    declareInstructionCommand(new DCmdAddPointAuto(this));
    declareInstructionCommand(new DCmdStopPointAuto(this));
    declareInstructionCommand(new DCmdEditPoint(this));
    declareInstructionCommand(new DCmdDeletePoint(this));
    declareInstructionCommand(new DCmdPollPointState(this));
    declareInstructionCommand(new DCmdGetPointState(this));
    declareInstructionCommand(new DCmdBackupPoints(this));
    declareInstructionCommand(new DCmdLoadPoints(this));
    declareInstructionCommand(new DCmdResetPoints(this));
    declareInstructionCommand(new DCmdSetTarget(this));
    declareInstructionCommand(new DCmdSavePoints(this));
    declareInstructionCommand(new DCmdSetOffset(this));
    startLoadPointsWorker();
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

void PToolVelmarPositioning::startLoadPointsWorker()
{
    // A repeated declaration keeps the worker the local destination already holds.
    if (m_worker)
        return;
    auto *worker = new DHttpLoadPointsWorker(objectName() + QStringLiteral("_HttpLoadPointsWorker"));
    m_worker = worker;
    // The destination's connections are queued: they hold across the move.
    initLocalDestination(worker);
    // The worker has no link of its own: the arm is up when its controller
    // is, once the worker runs. Its state is not the arm's connection, as
    // it is a driver's; it only takes part in the lowers' state.
    if (auto *destination = instanceParameters().value(QStringLiteral("localDestination")).value<DLocalDestination *>()) {
        disconnect(destination, &DLocalDestination::sigConnectionChanged, this, nullptr);
        // Before its initialisation the instance has no lowers to follow: it is not up yet.
        connect(destination, &DLocalDestination::sigConnectionChanged, this, [this] {
            if (isInitDone() && !getRoles().isEmpty())
                followLowersConnection();
        });
    }
    m_workerThread = new QThread(this);
    m_workerThread->setObjectName(worker->objectName());
    worker->moveToThread(m_workerThread);
    // Deleted on its own thread, once that thread's loop has ended.
    connect(m_workerThread, &QThread::finished, worker, &QObject::deleteLater);
    m_workerThread->start();
    QMetaObject::invokeMethod(worker, &DHttpLoadPointsWorker::reportRunning, Qt::QueuedConnection);
}

void PToolVelmarPositioning::stopLoadPointsWorker()
{
    if (!m_workerThread)
        return;
    m_workerThread->quit();
    m_workerThread->wait();
    delete m_workerThread;
    m_workerThread = nullptr;
}

} // namespace PositioningTool
