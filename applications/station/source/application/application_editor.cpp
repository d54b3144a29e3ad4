// The sequence editor the application owns, initialised once the plug-ins are.
#include "application_p.h"

#include "sequence_graph.h"

#include <d_be_configuration.h>
#include <workspace.h>

void ApplicationPrivate::initializeSequenceEditor()
{
    if (!sequenceEditor || !configuration)
        return;
    sequenceEditor->initialize(configuration->sequencesDirectoryPath(), workspace);
}
