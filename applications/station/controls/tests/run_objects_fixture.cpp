/*
 * Creates run objects that live outside a run, and passes status and field changes on to them. The
 * fixture is the parent passed to each one, and the casts make a call with a null or foreign
 * object do nothing.
 */
#include <station/controls/tests/run_objects_fixture.h>

#include <plugins_management/bus/d_bus_relay.h>
#include <sequencer/run/d_gui_action.h>
#include <sequencer/run/d_gui_tool.h>

#include <QSharedPointer>
#include <QUuid>

namespace StationQmlTest {

RunObjectsFixture::RunObjectsFixture(QObject *parent)
    : QObject(parent)
{
    // The tools' endpoints stay off the bus: no plug-in manager runs here.
    setPluginsManagerToConnect(nullptr);
}

QObject *RunObjectsFixture::createAction(const QVariantMap &action, int index)
{
    return new DGuiAction(action, index, QSharedPointer<Sequencer>(), this);
}

void RunObjectsFixture::setStatus(QObject *guiObject, int status)
{
    if (auto *gui = qobject_cast<DAbstractGui *>(guiObject))
        gui->setStatus(status);
}

QObject *RunObjectsFixture::createTool(const QString &name, const QVariantList &fieldDefinitions)
{
    // Fresh identifiers on each call keep two tools of the same name apart.
    auto *tool = new DGuiTool(name, QUuid::createUuid(), QUuid::createUuid(), this);
    tool->defineFields(fieldDefinitions);
    return tool;
}

bool RunObjectsFixture::updateField(QObject *tool, const QString &fieldId, const QString &key, const QVariant &value)
{
    auto *guiTool = qobject_cast<DGuiTool *>(tool);
    // An object that is no DGuiTool gives false before any field is touched.
    return guiTool && guiTool->updateFields(fieldId, key, value);
}

} // namespace StationQmlTest
