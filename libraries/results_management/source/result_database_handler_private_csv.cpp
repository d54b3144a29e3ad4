/*
 * Builds the whole results table as one text in memory and writes it out in a single step.
 * exportCsv reads events, actions and steps, indexes the last two by id, and then passes over the
 * events twice. The first pass collects the result columns; the second writes one line per result
 * object, so the column list must be complete before any line is built. The helpers above it turn
 * stored JSON into cells: resultObjects supplies the lines, positionFields and resultValue supply
 * the cell texts, and csvField quotes them.
 */
#include "result_database_handler_private.h"
#include <utilities/json/json_tools.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace RDD = ResultsDatabaseDefinition;

namespace {

// These 15 names must keep the order of the cells exportCsv builds: nine from the event, action
// and step, then the six from positionFields.
const QString fixedHeader = QStringLiteral("datetime,event_Id,action_name,step_name,step_type,user_id,status,"
                                           "comment,kestrin_name,pointId,Coord. 1,Coord. 2,Coord. 3,Coord. 4,bitId");

// A field is quoted only when it would otherwise break the line apart, so
// that every plain field stays exactly as stored.
QString csvField(const QString &value)
{
    static const QString specials = QStringLiteral(",\"\r\n");
    const bool needsQuotes = std::any_of(value.cbegin(), value.cend(), [](QChar c) { return specials.contains(c); });
    if (!needsQuotes)
        return value;
    // Inner quotes are doubled before the outer pair is added, so that 5" bolt becomes "5"" bolt".
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Numbers keep six significant digits: 12.3456789 gives 12.3457 and 1234567 gives 1.23457e+06.
// Null, arrays, objects and a key the result lacks give an empty cell.
QString resultValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 6);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

QJsonObject jsonObject(const QString &json)
{
    return JsonTools::parseDocument(json.toUtf8()).object();
}

// The result objects of one event: the objects of array-form data, or the
// single object of any other data (empty when it is none).
QList<QJsonObject> resultObjects(const QString &eventJson, bool *arrayForm = nullptr)
{
    const QJsonDocument document = JsonTools::parseDocument(eventJson.toUtf8());
    if (arrayForm)
        *arrayForm = document.isArray();
    // Text that is no object still yields one empty object, so the event keeps a line; an empty
    // array yields none.
    if (!document.isArray())
        return { document.object() };
    QList<QJsonObject> objects;
    const QJsonArray elements = document.array();
    for (const QJsonValue &element : elements) {
        if (element.isObject())
            objects.append(element.toObject());
    }
    return objects;
}

// The position data an action definition carries: point, four coordinates
// and bit, each empty unless stored as a JSON text.
QStringList positionFields(const QJsonObject &definition)
{
    const auto textOf = [&definition](const char *key) {
        const QJsonValue value = definition.value(QLatin1String(key));
        return value.isString() ? value.toString() : QString();
    };
    // Anything but exactly four parts leaves all four cells empty: "1,2,3" is dropped whole, which
    // keeps bitId in its column.
    QStringList coordinates = textOf("coord").split(QLatin1Char(','));
    if (coordinates.size() != 4)
        coordinates = QStringList { QString(), QString(), QString(), QString() };
    return QStringList { textOf("pointId") } + coordinates + QStringList { textOf("bitId") };
}

struct ActionInfo
{
    QString name;
    QString stepId;
    QString jsonData;
};

struct StepInfo
{
    QString name;
    QString pluginId;
};

} // namespace

bool ResultDatabaseHandlerPrivate::exportCsv(const QString &path)
{
    const RDD::Event::Rows events = getEvents();

    // Looking up by id spares a scan of the actions for each event.
    QHash<QString, ActionInfo> actions;
    for (const RDD::Action::Row &action : getActions()) {
        actions.insert(action.value(RDD::Action::Column::ActionId).toString(),
            { action.value(RDD::Action::Column::Name).toString(), action.value(RDD::Action::Column::StepId).toString(),
                action.value(RDD::Action::Column::JsonData).toString() });
    }
    QHash<QString, StepInfo> steps;
    for (const RDD::Step::Row &step : getSteps()) {
        steps.insert(step.value(RDD::Step::Column::StepId).toString(),
            { step.value(RDD::Step::Column::Name).toString(), step.value(RDD::Step::Column::PluginId).toString() });
    }

    // A half-written results file must never replace a complete one: the
    // text goes to a temporary file that only a complete write renames.
    QSaveFile file(path);
    const auto fail = [&file, &path] {
        D_PLAIN_LOG(warning) << "ERROR: Cannot save csv results file";
        D_STATIC_LOG(warning) << qUtf8Printable(path) << qUtf8Printable(file.errorString());
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();

    // Only array-form results create columns; a single-object result fills
    // the columns the others created.
    QStringList keys;
    // The set answers whether a key is known, while the list keeps the order of first sight, which
    // becomes the column order.
    QSet<QString> knownKeys;
    for (const RDD::Event::Row &event : events) {
        bool arrayForm = false;
        const QList<QJsonObject> results
            = resultObjects(event.value(RDD::Event::Column::JsonData).toString(), &arrayForm);
        if (!arrayForm)
            continue;
        for (const QJsonObject &result : results) {
            for (auto it = result.constBegin(); it != result.constEnd(); ++it) {
                if (!knownKeys.contains(it.key())) {
                    knownKeys.insert(it.key());
                    keys.append(it.key());
                }
            }
        }
    }

    QString text = fixedHeader;
    for (const QString &key : qAsConst(keys))
        text += QLatin1Char(',') + csvField(key);
    text += QLatin1Char('\n');

    for (const RDD::Event::Row &event : events) {
        // An event whose action is not stored gets a default ActionInfo: its action name and
        // position cells stay empty, but its line is still written.
        const ActionInfo action = actions.value(event.value(RDD::Event::Column::ActionId).toString());
        const StepInfo step = steps.value(action.stepId);
        QStringList fixed { event.value(RDD::Event::Column::Datetime).toString(),
            event.value(RDD::Event::Column::EventId).toString(), action.name, step.name, step.pluginId,
            event.value(RDD::Event::Column::UserId).toString(), event.value(RDD::Event::Column::Status).toString(),
            event.value(RDD::Event::Column::Comment).toString(),
            event.value(RDD::Event::Column::KestrinName).toString() };
        fixed += positionFields(jsonObject(action.jsonData));
        // Cells are quoted before joining, so the commas added by the join remain the only
        // separators.
        for (QString &field : fixed)
            field = csvField(field);
        const QString fixedPart = fixed.join(QLatin1Char(','));

        for (const QJsonObject &result : resultObjects(event.value(RDD::Event::Column::JsonData).toString())) {
            text += fixedPart;
            // Walking the shared key list, not the result's own keys, gives each line the same
            // number of cells in the header's order.
            for (const QString &key : qAsConst(keys))
                text += QLatin1Char(',') + csvField(resultValue(result.value(key)));
            text += QLatin1Char('\n');
        }
    }

    const QByteArray bytes = text.toUtf8();
    // The size compared is that of the UTF-8 bytes, not of the characters. The commit runs only
    // after a complete write; otherwise the QSaveFile is destroyed uncommitted and the target
    // stays as it was.
    if (file.write(bytes) != bytes.size() || !commitSaveFile(file))
        return fail();
    return true;
}
