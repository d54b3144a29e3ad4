/*
 * Registers the photo-input step under its sub-type and builds the command prototype with the
 * plugin as its parent.
 */
#include "p_step_photo_input.h"

#include "d_cmd_startStepPhotoInput.h"

namespace PhotoInputStep {

PStepPhotoInput::PStepPhotoInput(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), "photoInput", objectUuid, parent)
{
}

DAbstractCommand *PStepPhotoInput::newStepCommand()
{
    return new DCmdStartStepPhotoInput(this);
}

} // namespace PhotoInputStep
