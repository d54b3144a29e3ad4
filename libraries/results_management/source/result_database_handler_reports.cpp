// The report side of the results database handler: the facade's report
// members and the work behind them.

#include <results_management/result_database_handler.h>
#include <utilities/json/json_tools.h>
#include "result_database_handler_private.h"

#include <results_management/pdf_generator.h>

#include <utilities/logging/d_utilities_log.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace RDD = ResultsDatabaseDefinition;

namespace {

const QString c_eventQueryResource = QStringLiteral(":/libresultsmanagementdb/queries/data/join_events_data.sql");

struct TableSource
{
    const char *name;
    const char *query;
};

// Templates name these sources; the order is the order they are handed over.
const TableSource c_tableSources[] = {
    { "units", "SELECT * FROM units" },
    { "sequence_data", "SELECT * FROM sequence_data" },
    { "comments", "SELECT * FROM comments" },
};

} // namespace

PDFGenerator *ResultDatabaseHandler::pdfGenerator() const
{
    return &d_ptr->pdfGenerator();
}

void ResultDatabaseHandler::preparePDFGenerator()
{
    d_ptr->preparePDFGenerator();
}

QString ResultDatabaseHandler::getReportTemplate(bool *error)
{
    return d_ptr->getReportTemplate(error);
}

void ResultDatabaseHandlerPrivate::preparePDFGenerator()
{
    PDFGenerator &generator = pdfGenerator();
    const char *const where = Q_FUNC_INFO;
    const auto reportRefusal = [this, where](const QString &source) {
        D_LOG(critical).noquote() << "[-- Report --]" << where
                                          << QStringLiteral(": Failure to set '%1' data model in generator").arg(source);
    };

    // Read before the sources, whose outcome is the one the last error keeps.
    const ResultsDatabaseStatus::SequenceStatus status = getSequenceStatus();
    const QString sequenceStatus = ResultsDatabaseStatus::toString(status);

    // Through the handler's own open, so that a results file that is gone
    // is not created empty by the report: its sources are then refused.
    openDatabase();
    const QSqlDatabase connection = database()->sqlDatabase(false);

    QFile eventQuery(c_eventQueryResource);
    const bool queryRead = eventQuery.open(QIODevice::ReadOnly | QIODevice::Text);
    setLastError(queryRead, eventQuery.errorString());
    if (queryRead) {
        const QString sql = QString::fromUtf8(eventQuery.readAll()).simplified();
        eventQuery.close();
        if (!generator.addQueryModel(QStringLiteral("all_events"), sql, connection))
            reportRefusal(QStringLiteral("all_events"));
    }
    for (const TableSource &source : c_tableSources) {
        const QString name = QString::fromLatin1(source.name);
        if (!generator.addQueryModel(name, QString::fromLatin1(source.query), connection))
            reportRefusal(name);
    }

    generator.setReportVariable(QStringLiteral("kestrin_name"), kestrinName());
    generator.setReportVariable(QStringLiteral("sequence_status"), sequenceStatus);
    // The run's verdict as the operator says it: a finished run is OK or NOK;
    // one that is not finished keeps its state.
    QString verdict = sequenceStatus;
    if (status == ResultsDatabaseStatus::SequenceStatus::Done)
        verdict = QStringLiteral("OK");
    else if (status == ResultsDatabaseStatus::SequenceStatus::Failed)
        verdict = QStringLiteral("NOK");
    generator.setReportVariable(QStringLiteral("sequence_verdict"), verdict);

    if (database()->isOpen())
        closeDatabase();
}

QString ResultDatabaseHandlerPrivate::getReportTemplate(bool *error)
{
    bool failed = false;
    const QVariant value = getSequenceDataValue(RDD::SequenceData::sequenceJsonEntry, &failed);
    if (error)
        *error = failed;
    if (failed || value.isNull())
        return QString();

    QJsonParseError parseError;
    const QJsonDocument document = JsonTools::parseDocument(value.toString().toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        if (error)
            *error = true;
        return QString();
    }
    const QJsonArray steps = document.array();
    if (steps.isEmpty())
        return QString();
    return steps.first().toObject().value(QStringLiteral("reportTemplate")).toVariant().toString();
}
