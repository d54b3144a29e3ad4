#include "p_step_photo_input.h"

#include "d_cmd_startStepPhotoInput.h"

namespace PhotoInputStep {

PStepPhotoInput::PStepPhotoInput(const QUuid &objectUuid, QObject *parent)
    : DAbstractStepPlugin(getPluginId(), getPluginName(), "photoInput", objectUuid, parent)
{
}

QUuid PStepPhotoInput::getPluginId()
{
    return QUuid(QStringLiteral("{b8f265e5-7ed4-478e-ae22-0c64b7009389}"));
}

QString PStepPhotoInput::getPluginName()
{
    return QStringLiteral("Plugin PStepPhotoInput");
}

IPlugin::Type PStepPhotoInput::getPluginType()
{
    return IPlugin::Step;
}

IPlugin *PStepPhotoInput::createInstance(const QUuid &objectUuid) const
{
    return new PStepPhotoInput(objectUuid);
}

DAbstractCommand *PStepPhotoInput::newStepCommand()
{
    return new DCmdStartStepPhotoInput(this);
}

} // namespace PhotoInputStep
