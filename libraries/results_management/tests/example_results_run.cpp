/*
 * Records a complete example run of one step with three tightening actions through
 * ResultDatabaseHandler. The calls go in the order of a real run: create the file, begin the step,
 * end each action, end the step, mark the sequence done, close. The first call that fails stops
 * the recording and hands back the handler's last error.
 */
#include "example_results_run.h"

#include <results_management/result_database_handler.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ExampleResultsRun {

namespace {

const QString c_tighteningPlugin = QStringLiteral("{3b1ee5a5-6f0d-4b55-9d4e-2c1f4a5e6f70}");

QByteArray sequenceJson()
{
    // Ids count from 1 in the order of actionNames(), so index 0 gives "A1". record() builds the
    // same ids again, so both places must change together.
    QJsonArray actions;
    for (int i = 0; i < actionNames().size(); ++i)
        actions.append(QJsonObject { { "id", QStringLiteral("A%1").arg(i + 1) }, { "label", actionNames().at(i) } });
    const QJsonObject step { { "id", "S1" },
                             { "type", c_tighteningPlugin },
                             { "label", "Front door" },
                             { "info", "" },
                             { "reportTemplate", "" },
                             { "actions", actions } };
    return QJsonDocument(QJsonArray { step }).toJson(QJsonDocument::Compact);
}

// The keys are the names listed by runValueNames().
QVariantMap runValues()
{
    return { { "company_logo", "" },
             { "company_address", "Company name\nStreet and number\nPostcode and city" },
             { "report_footer", "Report footer text" },
             { "SERIAL_NUMBER", "example" },
             { "JOB_NAME", "Example sequence" },
             { "JOB_ID", "database" },
             { "JOB_VERSION", "1" } };
}

// The quantity names and units repeat the UnitRecord entries that record() registers.
QString tighteningResult(double torque, double angle)
{
    const QJsonObject result { { "torque", torque }, { "torque_unit", "Nm" }, { "angle", angle },
                               { "angle_unit", "deg" } };
    return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact));
}

} // namespace

bool record(const QString &path, QString *error)
{
    ResultDatabaseHandler handler(path, Database::CreateNew);
    // The message is taken before the close, so that closing cannot replace it.
    const auto fail = [&] {
        if (error)
            *error = handler.lastError().text();
        handler.closeDatabaseSync();
        return false;
    };

    if (!handler.initializeDatabase(QStringLiteral("ST1"), { PluginRecord(c_tighteningPlugin, "Tightening") },
                                    { UnitRecord("torque", "Nm"), UnitRecord("angle", "deg") }, sequenceJson(),
                                    runValues()))
        return fail();
    if (!handler.beginStep(QStringLiteral("S1")))
        return fail();
    // One torque and one angle per entry of actionNames(), paired by index; a further name needs a
    // further value in both arrays.
    const double torques[] = { 8.02, 7.98, 24.6 };
    const double angles[] = { 182.0, 176.5, 95.0 };
    for (int i = 0; i < actionNames().size(); ++i) {
        const EventRecord event(true, QStringLiteral("operator"), tighteningResult(torques[i], angles[i]));
        // Action::Status 2: done OK.
        if (!handler.endAction(QStringLiteral("A%1").arg(i + 1), 2, event, 0, QString()))
            return fail();
    }
    if (!handler.endStep(true) || !handler.setSequenceStatus(ResultsDatabaseStatus::SequenceStatus::Done))
        return fail();
    handler.closeDatabaseSync();
    return true;
}

} // namespace ExampleResultsRun
