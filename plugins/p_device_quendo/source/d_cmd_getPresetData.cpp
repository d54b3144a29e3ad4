#include "d_cmd_getPresetData.h"

#include "d_quendo_register.h"
#include "d_utilities_log.h"

DCmdGetPresetData::DCmdGetPresetData(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getPresetData"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on GPIO pins"));
    declareAParameter(QStringLiteral("preset"), QStringLiteral("int"), QStringLiteral("Channel of the first gpio"),
        QString(QLatin1String("")));
    declareAResult(QStringLiteral("presetData"), QStringLiteral("varM"), QStringLiteral("Return event data values"));
}

DCmdGetPresetData::DCmdGetPresetData(QObject *parent)
    : DCmdGetPresetData(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetPresetData::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetPresetData>(new DCmdGetPresetData(parameters, parent()));
}

bool DCmdGetPresetData::executeTheCommand()
{
    if (!commandExecute())
        return false;
    D_LOG(critical) << "ERROR: DCmdGetPresetData: the command is not available yet";
    return refuseQuendoCommand(*this);
}
