#include "d_cmd_set_program.h"

#include "stahlwille_timings.h"
#include "d_wrench_frame.h"
#include "p_device_stahlwille.h"

#include <cmath>

namespace StahlwilleDevice {

namespace {

const QString c_presetData = QStringLiteral("presetData");

//! A preset value as a number; absent or not numeric gives 0.
double presetNumber(const QVariantMap &preset, const QString &key)
{
    bool ok = false;
    const double value = preset.value(key).toDouble(&ok);
    return ok ? value : 0.0;
}

/*!
 * \a value times \a factor, rounded halves upwards, zero-padded on the
 * left to \a width; a longer number keeps its digits. The product is
 * first taken to a millionth, so that 0.0005 × 1000 rounds as written and
 * not as its binary neighbour.
 */
QByteArray field(double value, int factor, int width)
{
    const double scaled = std::round(value * factor * 1e6) / 1e6;
    const qint64 number = qint64(std::floor(scaled + 0.5));
    // Only a start torque can be negative (a negative target torque): the sign keeps the width.
    if (number < 0)
        return '-' + QByteArray::number(-number).rightJustified(width - 1, '0');
    return QByteArray::number(number).rightJustified(width, '0');
}

//! The pair "+tolerance", "-tolerance" of a field, or nothing.
QList<QByteArray> tolerancePair(double tolerance, int factor, int width)
{
    if (tolerance <= 0)
        return {};
    const QByteArray value = field(tolerance, factor, width);
    return { '+' + value, '-' + value };
}

} // namespace

DCmdSetProgram::DCmdSetProgram(const QVariantMap &parameters, QObject *parent)
    : DWrenchCommand(QStringLiteral("setProgram"), QStringLiteral("stopSetProgram"), QStringLiteral("cmd_success"),
                     parameters, parent)
{
    setDescription(QStringLiteral("Set the program on the Stahlwille device"));
    declareSerialId(QString(QLatin1String("")));
    declareAParameter(QStringLiteral("program"), QStringLiteral("uint"), QStringLiteral("The id of the preset"), 1);
    declareOutcomeResults();
}

DCmdSetProgram::DCmdSetProgram(QObject *parent)
    : DCmdSetProgram(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetProgram::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetProgram>(new DCmdSetProgram(parameters, parent()));
}

QByteArray DCmdSetProgram::programFrame(const QByteArray &serialId, const QVariantMap &preset)
{
    const double angle = presetNumber(preset, QStringLiteral("angle"));
    const double targetTorque = presetNumber(preset, QStringLiteral("targetTorque"));
    const double startTorque = presetNumber(preset, QStringLiteral("startTorque"));
    const double angleTol = presetNumber(preset, QStringLiteral("angleTol"));
    const double torqueTol = presetNumber(preset, QStringLiteral("torqueTol"));
    const bool angleFirst = preset.value(QStringLiteral("priority")).toString().toLower() == QLatin1String("angle");

    const QByteArray torque = field(targetTorque, 1000, 7);
    const QByteArray start = field(startTorque > 0 ? startTorque : targetTorque, 1000, 7);
    const QByteArray angleField = field(angle, 10, 4);
    const QList<QByteArray> torquePair = tolerancePair(torqueTol, 1000, 7);
    const QList<QByteArray> anglePair = tolerancePair(angleTol, 10, 4);

    using Fields = QList<QByteArray>;
    if (angle > 0 && targetTorque > 0 && angleFirst)
        return wrenchFrame(serialId, "SAT", Fields { start, angleField } + anglePair + Fields { torque } + torquePair);
    if (angle > 0 && targetTorque > 0)
        return wrenchFrame(serialId, "STA", Fields { torque } + torquePair + Fields { start, angleField } + anglePair);
    if (angle > 0)
        return wrenchFrame(serialId, "SEA", Fields { start, angleField } + anglePair);
    if (targetTorque > 0)
        return wrenchFrame(serialId, "SET", Fields { torque } + torquePair);
    return {};
}

bool DCmdSetProgram::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readSerialId();
    // The preset exchange counts in the time the wrench is given.
    startTimeOut(Timings::confirmation.ms());
    m_program = getParameterValue(QStringLiteral("program")).toUInt();
    return sendWatched(QStringLiteral("myself"), QStringLiteral("getPresetData"),
                       { { QStringLiteral("program"), m_program } },
                       DReplyCallback(this, &DCmdSetProgram::onPresetReply))
        != 0;
}

bool DCmdSetProgram::onPresetReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (outcomeReported())
        return true;
    // A preset number that is not configured answers an empty map: no frame below.
    const QByteArray frame =
        reply.contains(c_presetData) ? programFrame(serialPrefix(), reply.value(c_presetData).toMap()) : QByteArray();
    if (frame.isEmpty()) {
        reportOutcome(false);
        return true;
    }
    if (!exchangeInTurn({ { QStringLiteral("validator"), QStringLiteral("program") } }, frame))
        reportOutcome(false);
    return true;
}

void DCmdSetProgram::takeLine(const QByteArray &line)
{
    if (!line.startsWith(serialPrefix()))
        return;
    const QByteArray rest = line.mid(serialPrefix().size());
    if (rest != "OK" && !rest.startsWith("ParseOK"))
        return;
    if (auto *device = qobject_cast<PDeviceStahlwille *>(parent()))
        device->setProperty(PDeviceStahlwille::currentProgramProperty(), QVariant::fromValue<uint>(m_program), true);
    reportOutcome(true);
}

} // namespace StahlwilleDevice
