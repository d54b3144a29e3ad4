/*
 * Keeps a set of point and offset commands declared, with names, parameters and results, while
 * running one does no more than log and return false. The concrete classes differ only in what
 * their constructors declare; they inherit executeTheCommand() from DCmdNotAvailable, so none of
 * them builds an instruction of its own. Each has a full constructor that makes the declarations,
 * a parent-only constructor that delegates to it with an empty map, and a clone() that runs it
 * again with new values.
 */
#include "d_cmd_not_available.h"

#include "d_utilities_log.h"

namespace PositioningTool {

namespace {

// These strings are shared by several constructors below, so a key such as "doneOk" is spelled
// alike wherever it is declared. Changing one changes every command here that uses it. The
// anonymous namespace keeps them local, as other sources of the plugin define constants of the
// same names.
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_jobDone = QStringLiteral("Job done");
const QString c_volatileMode = QStringLiteral("volatileMode");
const QString c_volatileModeText = QStringLiteral("save mode: volatile: true, save in SPIFFS memory: false");

} // namespace

DCmdNotAvailable::DCmdNotAvailable(
    const QString &name, const QString &stopName, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(name, stopName, parameters, parent)
{
}

DCmdNotAvailable::~DCmdNotAvailable() = default;

// Returns false on both paths, so the return value does not tell whether commandExecute() refused
// or the command is unavailable; only the critical line marks the second case.
bool DCmdNotAvailable::executeTheCommand()
{
    // This has to come before the log line: a command stopped here is not also reported as
    // unavailable.
    if (!commandExecute())
        return false;
    // qUtf8Printable() points into a temporary that lives until the end of the statement, so the
    // pointer is used in place and must not be stored.
    D_LOG(critical) << "ERROR: The command" << qUtf8Printable(commandName()) << "is not available yet in this version";
    return false;
}

// The only command here that passes a stop name; the others pass a null string instead. Its
// results describe an upload in pages, with counters beside the final "doneOk".
DCmdLoadPoints::DCmdLoadPoints(const QVariantMap &parameters, QObject *parent)
    : DCmdNotAvailable(QStringLiteral("loadPoints"), QStringLiteral("stopLoadPoints"), parameters, parent)
{
    setDescription(QStringLiteral("Load multiple points to tessaro"));
    // The empty list is the default, so a caller may leave "points" out and the parameter still
    // holds a list.
    declareAParameter(QStringLiteral("points"), QStringLiteral("varL"), QStringLiteral("Points to load to tessaro"),
        QVariantList());
    // Declared as "ui16" although the default is a bool: true stands for volatile memory, false
    // for SPIFFS.
    declareAParameter(c_volatileMode, QStringLiteral("ui16"), c_volatileModeText, true);
    declareAResult(c_doneOk, QStringLiteral("bool"), c_jobDone, false);
    // The progress counters and "orderFinished" are declared without a starting value, whereas
    // "doneOk" above is given false.
    declareAResult(QStringLiteral("currentPage"), QStringLiteral("ui32"), QStringLiteral("Current page being sent"));
    declareAResult(QStringLiteral("totalPages"), QStringLiteral("ui32"), QStringLiteral("Total pages to send"));
    declareAResult(QStringLiteral("pointsSent"), QStringLiteral("ui32"), QStringLiteral("Number of points sent so far"));
    declareAResult(QStringLiteral("orderFinished"), QStringLiteral("ui64"),
        QStringLiteral("Order ID when command finishes (recurrent command)"));
}

// Serves to create the command before any values are known; delegating keeps the declarations in
// one constructor, so the two ways of building it cannot drift apart.
DCmdLoadPoints::DCmdLoadPoints(QObject *parent)
    : DCmdLoadPoints(QVariantMap(), parent)
{
}

// Builds a fresh command instead of copying this one: the constructor repeats the declarations,
// and only the given parameters and this command's parent go in. Values set on this instance are
// not carried over. The other clone() methods below work the same way.
QSharedPointer<ICommand> DCmdLoadPoints::clone(const QVariantMap &parameters)
{
    // The pointer is made for the concrete type and converted on return, so the deleter it keeps
    // is the one for DCmdLoadPoints.
    return QSharedPointer<DCmdLoadPoints>(new DCmdLoadPoints(parameters, parent()));
}

DCmdResetPoints::DCmdResetPoints(const QVariantMap &parameters, QObject *parent)
    : DCmdNotAvailable(QStringLiteral("resetPoints"), QString(), parameters, parent)
{
    setDescription(QStringLiteral("Delete all points and set axis configuration"));
    declareAParameter(c_volatileMode, QStringLiteral("ui16"), c_volatileModeText, true);
    // This text differs from c_jobDone in its capital D, so putting the constant here would change
    // the declared description.
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job Done"));
}

DCmdResetPoints::DCmdResetPoints(QObject *parent)
    : DCmdResetPoints(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdResetPoints::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdResetPoints>(new DCmdResetPoints(parameters, parent()));
}

// Declares no result at all, not even "doneOk", and calls its key "id" where deletePoint uses
// "pointId"; callers must use the exact key of each command.
DCmdEditPoint::DCmdEditPoint(const QVariantMap &parameters, QObject *parent)
    : DCmdNotAvailable(QStringLiteral("editPoint"), QString(), parameters, parent)
{
    setDescription(QStringLiteral("Edit tolerences of a point in tessaro"));
    declareAParameter(QStringLiteral("id"), QStringLiteral("ui16"), QStringLiteral("id of the point"));
    // Axes count from 1, so the loop declares "tolerance1" to "tolerance4", each with the default
    // 400. The id above has no default.
    for (int axis = 1; axis <= 4; ++axis) {
        declareAParameter(QStringLiteral("tolerance%1").arg(axis), QStringLiteral("ui16"),
            QStringLiteral("new tolerence on axis %1").arg(axis), 400);
    }
}

DCmdEditPoint::DCmdEditPoint(QObject *parent)
    : DCmdEditPoint(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdEditPoint::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdEditPoint>(new DCmdEditPoint(parameters, parent()));
}

DCmdDeletePoint::DCmdDeletePoint(const QVariantMap &parameters, QObject *parent)
    : DCmdNotAvailable(QStringLiteral("deletePoint"), QString(), parameters, parent)
{
    setDescription(QStringLiteral("Delete a point from tessaro"));
    declareAParameter(QStringLiteral("pointId"), QStringLiteral("ui16"), QStringLiteral("id of the point"));
    declareAParameter(c_volatileMode, QStringLiteral("ui16"), c_volatileModeText, true);
    declareAResult(c_doneOk, QStringLiteral("bool"), c_jobDone);
}

DCmdDeletePoint::DCmdDeletePoint(QObject *parent)
    : DCmdDeletePoint(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDeletePoint::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDeletePoint>(new DCmdDeletePoint(parameters, parent()));
}

// The outcome would be the two values "pointId" and "pointState"; there is no "doneOk" among the
// results. "mode" has no default here.
DCmdGetPointState::DCmdGetPointState(const QVariantMap &parameters, QObject *parent)
    : DCmdNotAvailable(QStringLiteral("getPointState"), QString(), parameters, parent)
{
    setDescription(QStringLiteral("Get current point state"));
    declareAParameter(QStringLiteral("mode"), QStringLiteral("bool"), QStringLiteral("0: all points, 1: single point"));
    declareAResult(QStringLiteral("pointId"), QStringLiteral("ui16"), QStringLiteral("ID of the current point"));
    declareAResult(QStringLiteral("pointState"), QStringLiteral("ui16"), QStringLiteral("State of the current point"));
}

DCmdGetPointState::DCmdGetPointState(QObject *parent)
    : DCmdGetPointState(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetPointState::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetPointState>(new DCmdGetPointState(parameters, parent()));
}

DCmdSetTarget::DCmdSetTarget(const QVariantMap &parameters, QObject *parent)
    : DCmdNotAvailable(QStringLiteral("setTarget"), QString(), parameters, parent)
{
    setDescription(QStringLiteral("set target point id to tessaro"));
    declareAParameter(QStringLiteral("targetId"), QStringLiteral("ui16"), QStringLiteral("Target ID for sequencial mode"));
    declareAResult(c_doneOk, QStringLiteral("bool"), c_jobDone);
}

DCmdSetTarget::DCmdSetTarget(QObject *parent)
    : DCmdSetTarget(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetTarget::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetTarget>(new DCmdSetTarget(parameters, parent()));
}

// Declares no parameters, but still hands the given map to the base class like the other commands.
DCmdSavePoints::DCmdSavePoints(const QVariantMap &parameters, QObject *parent)
    : DCmdNotAvailable(QStringLiteral("savePoints"), QString(), parameters, parent)
{
    setDescription(QStringLiteral("save points stored in ram on SPIFFS memory of the tessaro"));
    declareAResult(c_doneOk, QStringLiteral("bool"), c_jobDone);
}

DCmdSavePoints::DCmdSavePoints(QObject *parent)
    : DCmdSavePoints(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSavePoints::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSavePoints>(new DCmdSavePoints(parameters, parent()));
}

DCmdSetOffset::DCmdSetOffset(const QVariantMap &parameters, QObject *parent)
    : DCmdNotAvailable(QStringLiteral("setOffset"), QString(), parameters, parent)
{
    setDescription(QStringLiteral("set target point id to tessaro"));
    declareAParameter(QStringLiteral("offset"), QStringLiteral("strg"), QStringLiteral("Offset setting"));
    declareAResult(c_doneOk, QStringLiteral("bool"), c_jobDone);
}

DCmdSetOffset::DCmdSetOffset(QObject *parent)
    : DCmdSetOffset(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetOffset::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetOffset>(new DCmdSetOffset(parameters, parent()));
}

} // namespace PositioningTool
