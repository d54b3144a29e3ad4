/*
 * Gathers the "record" commands that a bus observer reports and lets a test filter them, count
 * them and wait for them. The constructor ties the observer to sltRecord(), which appends each
 * record to one list in arrival order; the filtering records() reads that list, and last(),
 * names() and waitFor() are built on it. connectToBus() has to be called before a test waits for
 * anything. The static methods need no instance: they give the plug-in files and the identifiers
 * set by compile definitions.
 */
#include "sequence_plugin_records.h"

#include <plugins_management/bus/d_bus_observer.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QFileInfo>

namespace StationTest {

namespace {

// TestBusTap takes its destination from the same definition, so the client and the plug-ins must
// be built with one value; otherwise the records go to an endpoint that is not observed here.
const QUuid c_recorderId { QStringLiteral(SEQUENCE_PLUGINS_RECORDER_UUID) };

} // namespace

QString SequencePluginRecords::pluginDirectory()
{
    // Derived from the step plug-in's file, so it holds for the others only while all are built
    // into one folder. path() just cuts the file name off: "a/b/x.so" gives "a/b".
    return QFileInfo(stepPluginFile()).path();
}

QString SequencePluginRecords::stepPluginFile()
{
    return StationTest::pluginFile(QStringLiteral("plgn_test_sequence_step"));
}

QString SequencePluginRecords::pollingStepPluginFile()
{
    return StationTest::pluginFile(QStringLiteral("plgn_test_sequence_polling_step"));
}

QString SequencePluginRecords::messageStepPluginFile()
{
    return StationTest::pluginFile(QStringLiteral("plgn_test_sequence_message_step"));
}

QString SequencePluginRecords::userInputStepPluginFile()
{
    return StationTest::pluginFile(QStringLiteral("plgn_test_sequence_user_input_step"));
}

QString SequencePluginRecords::buttonInputStepPluginFile()
{
    return StationTest::pluginFile(QStringLiteral("plgn_test_sequence_button_input_step"));
}

QString SequencePluginRecords::externalDataStepPluginFile()
{
    return StationTest::pluginFile(QStringLiteral("plgn_test_sequence_external_data_step"));
}

QString SequencePluginRecords::photoInputStepPluginFile()
{
    return StationTest::pluginFile(QStringLiteral("plgn_test_sequence_photo_input_step"));
}

QString SequencePluginRecords::tighteningStepPluginFile()
{
    return StationTest::pluginFile(QStringLiteral("plgn_test_sequence_tightening_step"));
}

QString SequencePluginRecords::toolPluginFile()
{
    return StationTest::pluginFile(QStringLiteral("plgn_test_sequence_tool"));
}

QUuid SequencePluginRecords::stepPluginId()
{
    // The definition must carry its own quotes, as QStringLiteral takes a string literal. A
    // malformed text still compiles and gives a null QUuid.
    return QUuid(QStringLiteral(SEQUENCE_STEP_UUID));
}

QUuid SequencePluginRecords::pollingStepPluginId()
{
    return QUuid(QStringLiteral(SEQUENCE_POLLING_STEP_UUID));
}

QUuid SequencePluginRecords::messageStepPluginId()
{
    return QUuid(QStringLiteral(SEQUENCE_MESSAGE_STEP_UUID));
}

QUuid SequencePluginRecords::userInputStepPluginId()
{
    return QUuid(QStringLiteral(SEQUENCE_USER_INPUT_STEP_UUID));
}

QUuid SequencePluginRecords::buttonInputStepPluginId()
{
    return QUuid(QStringLiteral(SEQUENCE_BUTTON_INPUT_STEP_UUID));
}

QUuid SequencePluginRecords::externalDataStepPluginId()
{
    return QUuid(QStringLiteral(SEQUENCE_EXTERNAL_DATA_STEP_UUID));
}

QUuid SequencePluginRecords::photoInputStepPluginId()
{
    return QUuid(QStringLiteral(SEQUENCE_PHOTO_INPUT_STEP_UUID));
}

QUuid SequencePluginRecords::tighteningStepPluginId()
{
    return QUuid(QStringLiteral(SEQUENCE_TIGHTENING_STEP_UUID));
}

QMap<QString, QString> SequencePluginRecords::stepPluginFilesByType()
{
    // QMap iterates in key order, not in the order written here, so a loop over it starts with
    // "buttonInput". The tool is left out, as it serves no step type.
    return {
        { QStringLiteral("testStep"), stepPluginFile() },
        { QStringLiteral("inputPolling"), pollingStepPluginFile() },
        { QStringLiteral("message"), messageStepPluginFile() },
        { QStringLiteral("userInput"), userInputStepPluginFile() },
        { QStringLiteral("buttonInput"), buttonInputStepPluginFile() },
        { QStringLiteral("externalData"), externalDataStepPluginFile() },
        { QStringLiteral("photoInput"), photoInputStepPluginFile() },
        { QStringLiteral("tightening"), tighteningStepPluginFile() },
    };
}

QUuid SequencePluginRecords::toolPluginId()
{
    return QUuid(QStringLiteral(SEQUENCE_TOOL_UUID));
}

SequencePluginRecords::SequencePluginRecords(QObject *parent)
    : QObject(parent)
    , m_observer(new DBusObserver(c_recorderId, this))
{
    // Connected before connectToBus() can be called, so that the first record observed already
    // finds its slot.
    connect(m_observer, &DBusObserver::commandObserved, this, &SequencePluginRecords::sltRecord);
}

SequencePluginRecords::~SequencePluginRecords() = default;

bool SequencePluginRecords::connectToBus()
{
    return m_observer->connectToBus();
}

QList<SequencePluginRecords::Record> SequencePluginRecords::records(const QUuid &instanceId, const QString &type,
                                                                    const QString &name) const
{
    QList<Record> selected;
    for (const Record &record : m_records) {
        // Only the type and the name have a wildcard; a null instanceId matches just records whose
        // source is null. As an Initialization has an empty name, it can be singled out by its
        // type but not by its name.
        if (record.instanceId == instanceId && (type.isEmpty() || record.type == type)
            && (name.isEmpty() || record.name == name))
            selected.append(record);
    }
    return selected;
}

SequencePluginRecords::Record SequencePluginRecords::last(const QUuid &instanceId, const QString &type,
                                                          const QString &name) const
{
    const QList<Record> selected = records(instanceId, type, name);
    // The empty record has "accepted" false, just like a refused Initialization; its null
    // instanceId tells the two apart.
    return selected.isEmpty() ? Record() : selected.last();
}

QStringList SequencePluginRecords::names(const QUuid &instanceId) const
{
    QStringList list;
    // The type stands in for the empty name of an Initialization: one followed by the instruction
    // "startStep" gives {"Initialization", "startStep"}.
    for (const Record &record : records(instanceId))
        list.append(record.type == QLatin1String("Initialization") ? record.type : record.name);
    return list;
}

bool SequencePluginRecords::waitFor(const QUuid &instanceId, const QString &type, const QString &name, int count,
                                    int timeoutMs) const
{
    // Counts the whole list, including records that came in before this call. To wait for a second
    // "startStep", ask for a count of 2 or call clear() before causing it.
    return waitUntil([&] { return records(instanceId, type, name).size() >= count; }, timeoutMs);
}

void SequencePluginRecords::sltRecord(const QUuid &src, const QString &code, const QVariantMap &data)
{
    if (code != QLatin1String("record"))
        return;
    // The values fill Record in the order its members are declared, so the two must change
    // together. A key that the sender left out becomes an empty value, 0 or false: "accepted" says
    // nothing for an Instruction or a Command.
    m_records.append({ src, data.value(QStringLiteral("type")).toString(), data.value(QStringLiteral("name")).toString(),
                       data.value(QStringLiteral("data")).toMap(), data.value(QStringLiteral("replyTimeout")).toInt(),
                       data.value(QStringLiteral("accepted")).toBool() });
}

} // namespace StationTest
