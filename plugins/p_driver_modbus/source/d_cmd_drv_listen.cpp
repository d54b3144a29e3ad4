#include "d_cmd_drv_listen.h"

namespace ModbusDriver {

namespace {

const QString c_recurrentInterval = QStringLiteral("recurrentInterval");
constexpr int c_defaultIntervalMs = 50;

} // namespace

DCmdDrvListen::DCmdDrvListen(const QVariantMap &parameters, QObject *parent)
    : DCmdDrvRead(QStringLiteral("listen"), QStringLiteral("stopListening"), parameters, parent)
{
}

DCmdDrvListen::DCmdDrvListen(QObject *parent)
    : DCmdDrvListen(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvListen>(new DCmdDrvListen(parameters, parent()));
}

QVariantMap DCmdDrvListen::requestParameters() const
{
    QVariantMap parameters = DCmdDrvRead::requestParameters();
    parameters.insert(QStringLiteral("recurrent"), true);
    // Passed on as given: the worker reads the interval itself.
    parameters.insert(c_recurrentInterval, getParameterValue(c_recurrentInterval, QVariant(c_defaultIntervalMs)));
    return parameters;
}

} // namespace ModbusDriver
