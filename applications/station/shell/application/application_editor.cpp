// The sequence editor the application owns, initialised once the plug-ins are.
#include <station/shell/application/application_p.h>

#include <station/sequence_editor/sequence_graph.h>
#include <station/sequence_editor/sequence_workspace.h>

#include <configuration/d_be_configuration.h>
#include <tool/tool.h>
#include <station/workplace/workspace/workspace.h>

namespace {

// The workspace's tools as the sequence editor asks for them.
class WorkspaceTools : public SequenceWorkspace
{
public:
    explicit WorkspaceTools(const Workspace &workspace)
        : m_workspace(workspace)
    {
    }

    QMap<QString, QUuid> toolIds() const override
    {
        QMap<QString, QUuid> ids;
        if (OLM_Tool *tools = m_workspace.toolsModel()) {
            for (const QSharedPointer<Tool> &tool : qAsConst(tools->m_items)) {
                if (tool)
                    ids.insert(tool->name, tool->objId);
            }
        }
        return ids;
    }

private:
    const Workspace &m_workspace;
};

} // namespace

void ApplicationPrivate::initializeSequenceEditor()
{
    if (!sequenceEditor || !configuration)
        return;
    if (!workspace) {
        sequenceEditor->initialize(configuration->sequencesDirectoryPath(), nullptr);
        return;
    }
    const WorkspaceTools tools(*workspace);
    sequenceEditor->initialize(configuration->sequencesDirectoryPath(), &tools);
}
