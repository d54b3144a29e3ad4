#include "d_cmd_addPoint.h"

#include "art_command_common.h"
#include <utilities/logging/d_utilities_log.h>

#include <QStringList>

#include <algorithm>

namespace ArtPositioningTool {

namespace {

const QStringList c_results { QStringLiteral("doneOk"), QStringLiteral("errorMessage"), QStringLiteral("pointId"),
    QStringLiteral("axis1"), QStringLiteral("axis2"), QStringLiteral("axis3"), QStringLiteral("location1"),
    QStringLiteral("location2"), QStringLiteral("location3") };

} // namespace

DCmdAddPoint::DCmdAddPoint(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("addPoint"), parameters, parent)
    , m_teachRequest(parameters.value(c_parametersKey))
{
    setDescription(QStringLiteral("Add a point to ART"));
    declareAParameter(c_parametersKey, QStringLiteral("varM"), QStringLiteral("Add point data"));
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Job done"), false);
    declareAResult(QStringLiteral("errorMessage"), QStringLiteral("strg"), QStringLiteral("Error message"), QString(QLatin1String("")));
    declareAResult(QStringLiteral("pointId"), QStringLiteral("int"), QStringLiteral("id of the new point"), 0);
    for (int axis = 1; axis <= 3; ++axis)
        declareAResult(QStringLiteral("axis%1").arg(axis), QStringLiteral("int"), QStringLiteral("saved axis %1").arg(axis), 0);
    for (int location = 1; location <= 3; ++location)
        declareAResult(QStringLiteral("location%1").arg(location), QStringLiteral("int"),
            QStringLiteral("saved location %1").arg(location), 0);
}

DCmdAddPoint::DCmdAddPoint(QObject *parent)
    : DCmdAddPoint(QVariantMap(), parent)
{
}

DCmdAddPoint::~DCmdAddPoint() = default;

QSharedPointer<ICommand> DCmdAddPoint::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdAddPoint>(new DCmdAddPoint(parameters, parent()));
}

bool DCmdAddPoint::executeTheCommand()
{
    commandExecute();
    // Only the caller's own value: the lookup's fall-back to the tool's
    // parameters would hand the element the tool's configuration section,
    // which bears the same name, in place of the empty teach request.
    addInstruction(c_deviceRole, QStringLiteral("addPoint"), { { c_parametersKey, m_teachRequest } }, c_artTimeoutMs,
        DReplyCallback(this, &DCmdAddPoint::receivePoint));
    return true;
}

bool DCmdAddPoint::receivePoint(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(QStringLiteral("results")))
        return true;
    commandSetReply(reply.value(QStringLiteral("results")).toMap());
    return true;
}

bool DCmdAddPoint::finishTheCommand(bool &done)
{
    // The base would hand the caller the part that came, "doneOk" true
    // among it, as if a point had been taught. What the results hold counts,
    // not what the element named: a value that fits no result is dropped.
    const QVariantMap held = resultValues();
    const bool partial = !held.isEmpty()
        && !std::all_of(c_results.cbegin(), c_results.cend(), [&held](const QString &name) { return held.contains(name); });
    if (partial && !m_finishingUndone) {
        m_finishingUndone = true;
        D_LOG(critical) << "ERROR: the ART element's addPoint reply lacks some of" << c_results << ", got" << held.keys();
        return commandFinishUndone(done);
    }
    return commandFinish(done);
}

} // namespace ArtPositioningTool
