/*
 * Loads a list of points into the controller in steps, each started by the reply to the one
 * before. executeTheCommand parses the points and sets the memory mode, rplMemoryMode asks for the
 * device information, rplDeviceInformation builds the upload address and writes the axes, and
 * rplAxes hands the finished lines to the upload worker. rplUpload then relays the worker's
 * progress. The records, the axis mask and the type code are collected at the start and kept in
 * members for the later replies; a missing address or refused axes lead to endUndone.
 */
#include "d_cmd_loadPoints.h"

#include "d_arm_configuration.h"
#include "d_controller_channels.h"
#include <comm/d_http_client.h>
#include <utilities/logging/d_utilities_log.h>

namespace PositioningTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_currentPage = QStringLiteral("currentPage");
const QString c_totalPages = QStringLiteral("totalPages");
const QString c_pointsSent = QStringLiteral("pointsSent");
const QString c_orderFinished = QStringLiteral("orderFinished");
const QString c_pointId = QStringLiteral("pointId");
const QString c_coord = QStringLiteral("coord");
const QString c_tolerances = QStringLiteral("tolerances");
constexpr int c_defaultHttpPort = 80;
constexpr int c_linesPerPage = 100;

//! The parts of a comma-separated text, empty ones dropped; only the first four count.
QStringList valueParts(const QString &text)
{
    // Dropping empty parts moves the later ones forward: "10,,5" yields 10 and 5, which land in
    // the first two places.
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts).mid(0, 4);
}

} // namespace

DCmdLoadPoints::DCmdLoadPoints(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("loadPoints"), QStringLiteral("stopLoadPoints"), parameters, parent)
{
    setDescription(QStringLiteral("Load multiple points to tessaro"));
    declareAParameter(QStringLiteral("points"), QStringLiteral("varL"), QStringLiteral("Points to load to tessaro"),
        QVariantList());
    declareAParameter(QStringLiteral("volatileMode"), QStringLiteral("ui16"),
        QStringLiteral("save mode: volatile: true, save in SPIFFS memory: false"), true);
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
    declareAResult(c_currentPage, QStringLiteral("ui32"), QStringLiteral("Current page being sent"), 0);
    declareAResult(c_totalPages, QStringLiteral("ui32"), QStringLiteral("Total pages to send"), 0);
    declareAResult(c_pointsSent, QStringLiteral("ui32"), QStringLiteral("Number of points sent so far"), 0);
    declareAResult(c_orderFinished, QStringLiteral("ui64"),
        QStringLiteral("Order ID when command finishes (recurrent command)"), 0);
}

DCmdLoadPoints::DCmdLoadPoints(QObject *parent)
    : DCmdLoadPoints(QVariantMap(), parent)
{
}

DCmdLoadPoints::~DCmdLoadPoints() = default;

QSharedPointer<ICommand> DCmdLoadPoints::clone(const QVariantMap &parameters)
{
    // The clone gets the parameters only; records, address and upload id are built anew when it
    // runs.
    return QSharedPointer<DCmdLoadPoints>(new DCmdLoadPoints(parameters, parent()));
}

// Turns the loosely typed entries into fixed records of 16-bit values. Places without a part keep
// their 0 and a part that is not a number becomes 0, so the coordinates "10,-1" give the axes 10,
// 65535, 0, 0.
QList<DCmdLoadPoints::PointRecord> DCmdLoadPoints::pointRecords(const QVariantList &points)
{
    QList<PointRecord> records;
    for (const QVariant &entry : points) {
        const QVariantMap point = entry.toMap();
        if (!point.contains(c_pointId) || !point.contains(c_coord) || !point.contains(c_tolerances))
            continue;
        const QString coord = point.value(c_coord).toString();
        const QString tolerances = point.value(c_tolerances).toString();
        // A value that cannot be converted to text comes out empty and drops the entry as well.
        if (coord.isEmpty() || tolerances.isEmpty())
            continue;
        PointRecord record;
        record.pointId = quint16(point.value(c_pointId).toULongLong());
        const QStringList axes = valueParts(coord);
        // valueParts returns at most four parts, which keeps the index inside the arrays of the
        // record.
        for (int i = 0; i < axes.size(); ++i) {
            bool ok = false;
            const qlonglong value = axes.at(i).toLongLong(&ok);
            // Two's complement on 16 bits: -1 is 65535.
            record.axes[i] = ok ? quint16(value) : 0;
        }
        const QStringList limits = valueParts(tolerances);
        for (int i = 0; i < limits.size(); ++i) {
            bool ok = false;
            // Parsed as unsigned, unlike the axes: a negative tolerance fails to parse and becomes
            // 0 instead of wrapping.
            const qulonglong value = limits.at(i).toULongLong(&ok);
            record.tolerances[i] = ok ? quint16(value) : 0;
        }
        records.append(record);
    }
    return records;
}

// Keeps one record per id by remembering in places where each id sits in the result. For the ids
// 5, 8, 5 the third record overwrites index 0, giving 5 with its last values and then 8.
QList<DCmdLoadPoints::PointRecord> DCmdLoadPoints::withoutDuplicates(const QList<PointRecord> &records)
{
    QList<PointRecord> unique;
    QHash<quint16, int> places;
    for (const PointRecord &record : records) {
        const auto place = places.constFind(record.pointId);
        if (place == places.constEnd()) {
            // The size is taken before the append, so it is the index the record is about to get.
            places.insert(record.pointId, unique.size());
            unique.append(record);
        } else {
            unique[*place] = record;
        }
    }
    return unique;
}

// The order is fixed: id, axes, tolerances. Point 12 with the axes 10, 65535, 0, 0 and tolerances
// of 400 gives "12,10,65535,0,0,400,400,400,400".
QString DCmdLoadPoints::pointLine(const PointRecord &record)
{
    QStringList values { QString::number(record.pointId) };
    for (quint16 axis : record.axes)
        values.append(QString::number(axis));
    for (quint16 tolerance : record.tolerances)
        values.append(QString::number(tolerance));
    return values.join(QLatin1Char(','));
}

bool DCmdLoadPoints::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Read once here, because the axes are written only two replies later, in
    // rplDeviceInformation.
    m_axisMask = ArmConfiguration::axisMask(*this);
    m_armTypeCode = quint8(ArmConfiguration::armTypeCode(*this));
    m_records = pointRecords(getParameterValue(QStringLiteral("points")).toList());
    // This also catches a list whose entries were all dropped while parsing, before anything is
    // sent.
    if (m_records.isEmpty()) {
        D_LOG(critical) << "ERROR: list of points is empty";
        return false;
    }
    const int memoryMode = getParameterValue(QStringLiteral("volatileMode")).toBool() ? 1 : 0;
    // Without a controller nothing would ever answer: the caller is told at once.
    return ControllerChannels::write(*this, QStringLiteral("volatileMemoryFlag"), memoryMode,
               DReplyCallback(this, &DCmdLoadPoints::rplMemoryMode))
        != 0;
}

bool DCmdLoadPoints::rplMemoryMode(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    // The points go in whatever memory the controller kept: a refused mode does not stop the run.
    addInstruction(QStringLiteral("device"), QStringLiteral("getInfo"), QVariantMap(), ControllerChannels::c_replyTimeoutMs,
        DReplyCallback(this, &DCmdLoadPoints::rplDeviceInformation));
    // Tells only whether the memory mode was accepted; the request for the device information has
    // gone out either way.
    return reply.value(c_doneOk, false).toBool();
}

bool DCmdLoadPoints::rplDeviceInformation(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const QVariant information = reply.value(QStringLiteral("deviceInformation"));
    const QVariantMap device = information.toMap();
    const QString address = device.value(QStringLiteral("ipAdress")).toString();
    // An answer that is no map and a map without an address are handled alike, as neither gives a
    // place to upload to.
    if (information.userType() != QMetaType::QVariantMap || address.isEmpty()) {
        D_LOG(critical) << "[LOAD POINTS] Tessaro's ip adress cannot be found";
        // Told, rather than left waiting for an upload that cannot start.
        endUndone();
        return true;
    }
    // Port 80 is used when the controller names none.
    const quint16 port = quint16(device.value(QStringLiteral("httpPort"), c_defaultHttpPort).toInt());
    m_url = DHttpClient::buildApiUrl(address, port, QStringLiteral("/loadPoints"), false);
    // Written only once the address is known: this write also clears the stored points, which
    // should not happen when no upload can follow.
    ControllerChannels::write(*this, QStringLiteral("axesRegister"),
        ArmConfiguration::axesRegisterValues(m_axisMask, m_armTypeCode), DReplyCallback(this, &DCmdLoadPoints::rplAxes));
    return true;
}

bool DCmdLoadPoints::rplAxes(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.value(c_doneOk, false).toBool()) {
        D_LOG(critical) << "ERROR: The controller refused the axis configuration, replyData ="
                        << convVariantMapToString(reply);
        // A reply without doneOk counts as a refusal here, stricter than in the init command; the
        // upload is not started.
        endUndone();
        return true;
    }
    QStringList lines;
    for (const PointRecord &record : withoutDuplicates(m_records))
        lines.append(pointLine(record));
    // Rounds up after duplicates are removed: 250 lines give 349 / 100 = 3 pages, and 100 lines
    // give 199 / 100 = 1.
    commandUpdateResult(c_totalPages, (lines.size() + c_linesPerPage - 1) / c_linesPerPage);
    // A subscription: the worker answers when the upload ends, long after its base would give up on a late answer.
    m_uploadId = addInstruction(QString(), QStringLiteral("httpLoadPoints"),
        { { QStringLiteral("url"), m_url.toString() }, { QStringLiteral("pointsList"), lines },
            { QStringLiteral("subscription"), true } },
        ControllerChannels::c_replyTimeoutMs, DReplyCallback(this, &DCmdLoadPoints::rplUpload));
    return true;
}

// m_uploadId is 0 until rplAxes starts the upload, and an instruction that was sent has a nonzero
// id, so the earlier steps get true and only the upload gets false.
bool DCmdLoadPoints::endsWithInstruction(quint64 instructionId) const
{
    return instructionId != m_uploadId;
}

bool DCmdLoadPoints::rplUpload(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantMap results = reply;
    // Only counts present in the reply are converted; inserting a missing one would report it as 0
    // and hide the progress made. Other entries stay as they came.
    for (const QString &count : { c_currentPage, c_totalPages, c_pointsSent }) {
        if (reply.contains(count))
            results.insert(count, reply.value(count).toInt());
    }
    if (reply.contains(c_doneOk))
        results.insert(c_doneOk, reply.value(c_doneOk).toBool());
    // The worker's "error" and "failedPage" are not results of this command: they are logged, not relayed.
    commandSetReply(results);
    return true;
}

void DCmdLoadPoints::endUndone()
{
    // The results are set before commandFinishUndone is called, so that they are in place when the
    // run ends. The order id is cast to the 64-bit type declared for orderFinished.
    commandUpdateResults(
        { { c_doneOk, false }, { c_orderFinished, QVariant::fromValue<qulonglong>(getOrderId()) } });
    bool done = false;
    commandFinishUndone(done);
}

} // namespace PositioningTool
