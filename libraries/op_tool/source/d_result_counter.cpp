#include <op_tool/d_result_counter.h>

namespace OpTool {

DResultCounter::DResultCounter(QObject *tool)
    : QObject(tool)
{
}

DResultCounter &DResultCounter::of(QObject *tool)
{
    if (!tool) {
        // A command on no plug-in (a test's) counts on its own.
        static DResultCounter unowned(nullptr);
        return unowned;
    }
    if (auto *counter = tool->findChild<DResultCounter *>(QString(), Qt::FindDirectChildrenOnly))
        return *counter;
    return *new DResultCounter(tool);
}

void DResultCounter::continueAfter(quint64 stored)
{
    if (stored >= m_next)
        m_next = stored + 1;
}

} // namespace OpTool
