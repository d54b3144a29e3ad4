#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QList>
#include <QStringList>
#include <QUrl>

namespace PositioningTool {

/*!
 * "loadPoints" (stopped by "stopLoadPoints"): brings the points of a
 * sequence ("points": maps with "pointId", "coord" and "tolerances", the
 * last two texts of up to four comma-separated numbers) into the
 * controller, each step once the one before was answered:
 * 1. the memory mode ("volatileMode": 1 RAM, the default; 0 flash);
 * 2. the controller's address and web port ("getInfo");
 * 3. all points cleared and the arm's axis configuration taken, in one
 *    write of the axes register;
 * 4. the point lines handed to the upload worker ("httpLoadPoints"), which
 *    posts them to "http://<address>:<port>/loadPoints" in pages of 100.
 *
 * One line per point id (the first place of an id is kept, with the values
 * of its last entry): id, four axes (16-bit two's complement), four
 * tolerances, as unsigned decimals joined by ",". An entry without id,
 * coordinates or tolerances is dropped; with none left nothing is sent.
 *
 * "totalPages" is known once the axes are written; the worker's progress
 * gives "currentPage" and "pointsSent", its last answer "doneOk" and
 * "orderFinished". A controller that gives no address, or refuses the
 * axes, ends the run with "doneOk" false and "orderFinished". Stopping the
 * command stops the upload before its next page.
 */
class DCmdLoadPoints : public DAbstractCommand
{
    Q_OBJECT

public:
    //! One point as the controller stores it: id, four axes, four tolerances, each 0 to 65535.
    struct PointRecord
    {
        quint16 pointId = 0;
        quint16 axes[4] = { 0, 0, 0, 0 };
        quint16 tolerances[4] = { 0, 0, 0, 0 };
    };

    DCmdLoadPoints(const QVariantMap &parameters, QObject *parent);
    explicit DCmdLoadPoints(QObject *parent);
    ~DCmdLoadPoints() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    //! Not the upload: it ends by itself once every page went, and the run goes on until its caller stops it.
    bool endsWithInstruction(quint64 instructionId) const override;

    //! The records of \a points, in their order; entries that cannot make a point are dropped.
    static QList<PointRecord> pointRecords(const QVariantList &points);
    //! \a records with one record per id: an id keeps its first place and takes the values of its last record.
    static QList<PointRecord> withoutDuplicates(const QList<PointRecord> &records);
    //! The line of \a record: its nine values joined by ",".
    static QString pointLine(const PointRecord &record);

private:
    bool rplMemoryMode(quint64 instructionId, const QVariantMap &reply);
    bool rplDeviceInformation(quint64 instructionId, const QVariantMap &reply);
    bool rplAxes(quint64 instructionId, const QVariantMap &reply);
    bool rplUpload(quint64 instructionId, const QVariantMap &reply);
    //! Ends the run undone: "doneOk" false and, as the last reply of the order, "orderFinished".
    void endUndone();

    QList<PointRecord> m_records;
    QUrl m_url;
    quint64 m_uploadId = 0;
    quint8 m_axisMask = 0;
    quint8 m_armTypeCode = 0;
};

} // namespace PositioningTool
