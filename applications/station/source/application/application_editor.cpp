// The sequence editor the application owns: made with the application,
// published to the screens, initialised once the plug-ins are.
#include "application_p.h"

#include "sequence_graph.h"

#include <d_be_configuration.h>
#include <d_utilities_log.h>
#include <ui/gui_engine.h>
#include <workspace.h>

void ApplicationPrivate::createSequenceEditor(bool editorOnly)
{
    sequenceEditor = std::make_unique<SequenceGraph>();
    // The editor-only program opens its file panel before any workspace exists.
    if (editorOnly && configuration)
        sequenceEditor->setSequencesDirectory(configuration->sequencesDirectoryPath());

    GuiEngine *guiEngine = GuiEngine::s_instance;
    if (!guiEngine)
        D_LOG(critical) << "Failure to get instance of GuiEngine";
    else if (!guiEngine->isValid())
        D_LOG(critical) << "GuiEngine instance is not valid";
    else
        guiEngine->setContextProperty(QStringLiteral("editor"), sequenceEditor.get());
}

void ApplicationPrivate::initializeSequenceEditor()
{
    if (!sequenceEditor || !configuration)
        return;
    sequenceEditor->initialize(configuration->sequencesDirectoryPath(), workspace);
}
