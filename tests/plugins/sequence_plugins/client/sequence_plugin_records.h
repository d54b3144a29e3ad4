#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <test_support/wait_helpers.h>

class DBusObserver;

namespace StationTest {

/*!
 * What the sequence test plug-ins received, as they report it on the bus:
 * every Initialization, Instruction and Command that reached an instance
 * of the test step or the test tool.
 *
 * Make it after the plug-in manager, on the test's thread, and call
 * connectToBus(); the records then come in as the instances report them.
 *
 * \code
 * SequencePluginRecords records;
 * QVERIFY(records.connectToBus());
 * … start the run …
 * QVERIFY(records.waitFor(stepId, "Instruction", "startStep"));
 * QCOMPARE(records.last(stepId, "Instruction", "startStep").data.value("stepExecOrder"), QVariant(1));
 * \endcode
 */
class SequencePluginRecords : public QObject
{
    Q_OBJECT

public:
    struct Record
    {
        QUuid instanceId;
        //! "Initialization", "Instruction" or "Command".
        QString type;
        //! The command name or code; empty for an Initialization.
        QString name;
        //! Instruction parameters, command data, or {"lowers", "parameters"}.
        QVariantMap data;
        int replyTimeout = 0;
        //! For an Initialization: whether the instance accepted it.
        bool accepted = false;
    };

    //! The plug-in files and their folder.
    static QString pluginDirectory();
    static QString stepPluginFile();
    static QString pollingStepPluginFile();
    static QString messageStepPluginFile();
    static QString userInputStepPluginFile();
    static QString buttonInputStepPluginFile();
    static QString externalDataStepPluginFile();
    static QString photoInputStepPluginFile();
    static QString tighteningStepPluginFile();
    static QString toolPluginFile();
    //! The plug-in UUIDs of the files above.
    static QUuid stepPluginId();
    static QUuid pollingStepPluginId();
    static QUuid messageStepPluginId();
    static QUuid userInputStepPluginId();
    static QUuid buttonInputStepPluginId();
    static QUuid externalDataStepPluginId();
    static QUuid photoInputStepPluginId();
    static QUuid tighteningStepPluginId();
    static QUuid toolPluginId();
    /*!
     * The step plug-in files by the step type each serves: "testStep",
     * "inputPolling", "message", "userInput", "buttonInput",
     * "externalData", "photoInput" and "tightening".
     */
    static QMap<QString, QString> stepPluginFilesByType();

    explicit SequencePluginRecords(QObject *parent = nullptr);
    ~SequencePluginRecords() override;

    //! Starts recording; false without a plug-in manager.
    bool connectToBus();

    QList<Record> records() const { return m_records; }
    //! The records of \a instanceId, of \a type and \a name where they are given (empty: any).
    QList<Record> records(const QUuid &instanceId, const QString &type = QString(),
                          const QString &name = QString()) const;
    //! The last of those records; an empty record when none.
    Record last(const QUuid &instanceId, const QString &type = QString(), const QString &name = QString()) const;
    //! The names of the records of \a instanceId, in arrival order.
    QStringList names(const QUuid &instanceId) const;
    //! Runs the event loop until \a count such records are in.
    bool waitFor(const QUuid &instanceId, const QString &type, const QString &name, int count = 1,
        int timeoutMs = c_eventuallyMs) const;
    void clear() { m_records.clear(); }

private slots:
    void sltRecord(const QUuid &src, const QString &code, const QVariantMap &data);

private:
    DBusObserver *m_observer = nullptr;
    QList<Record> m_records;
};

} // namespace StationTest
