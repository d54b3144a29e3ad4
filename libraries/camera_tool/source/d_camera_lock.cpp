#include <camera_tool/d_camera_lock.h>

#include <plugins_management/plugin/d_abstract_plugin.h>

namespace CameraTool {

const QString c_locking = QStringLiteral("locking");
const QString c_presetNo = QStringLiteral("presetNo");

namespace {

constexpr int c_locked = 1;
constexpr int c_released = 0;

} // namespace

void createLocking(DAbstractPlugin &tool)
{
    tool.setProperty(c_locking, c_locked, false);
}

bool isLocked(const DAbstractPlugin &tool)
{
    return tool.getProperty(c_locking, QVariant(c_locked)).toBool();
}

void release(DAbstractPlugin &tool, int program)
{
    tool.updateProperty(c_presetNo, program, true);
    tool.updateProperty(c_locking, c_released, true);
}

void lock(DAbstractPlugin &tool, int presetNo)
{
    tool.updateProperty(c_presetNo, presetNo, true);
    tool.updateProperty(c_locking, c_locked, true);
}

} // namespace CameraTool
