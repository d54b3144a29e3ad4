#pragma once

#include <QAbstractListModel>
#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class NodeInfo;
class SequenceGraph;

namespace FormsTest {

//! One recorded call of an editor stand-in: {"name", "args"}.
QVariantMap recordedCall(const QString &name, const QVariantList &args);
//! The arguments of the calls of \a calls named \a name, in order.
QVariantList recordedCallsNamed(const QVariantList &calls, const QString &name);

/*!
 * One tool of the test's topology, as the step forms read a tool: its
 * name, identifier and configuration ("channels"), and whether a channel
 * is linked.
 */
class FakeTool : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER m_name CONSTANT)
    Q_PROPERTY(QUuid uuid MEMBER m_uuid CONSTANT)
    Q_PROPERTY(int toolType MEMBER m_toolType CONSTANT)
    Q_PROPERTY(QVariantMap parameters MEMBER m_parameters CONSTANT)

public:
    FakeTool(const QString &name, int toolType, const QVariantMap &parameters, const QStringList &linkedChannels,
             QObject *parent = nullptr);

    Q_INVOKABLE QJsonValue getParameter(const QString &key) const;
    Q_INVOKABLE bool isChannelLinked(const QString &channelId) const;

    QString name() const { return m_name; }
    QUuid uuid() const { return m_uuid; }
    int toolType() const { return m_toolType; }

private:
    QString m_name;
    QUuid m_uuid;
    int m_toolType;
    QVariantMap m_parameters;
    QStringList m_linkedChannels;
};

/*!
 * The list of tools of one type that the forms' tool selectors show: the
 * interface of the station's object-list models (length, item(i), the
 * "modelData" and "name" roles). The first row stands for "no tool".
 */
class FakeToolsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int length READ rowCount NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)

public:
    explicit FakeToolsModel(const QList<FakeTool *> &tools, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isEmpty() const { return m_tools.isEmpty(); }
    Q_INVOKABLE QVariant item(int i) const;
    Q_INVOKABLE QObject *getItem(int i) const;

Q_SIGNALS:
    void changed();

private:
    QList<FakeTool *> m_tools;
};

/*!
 * The test's stand-in for the station's "application" and its workplace
 * controller: the topology's tools and channels, the tools' connection
 * states and the commands sent to them. Tools and connection states are scripted by the test; every
 * command sent is recorded in sentCommands.
 */
class FakeApplication : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool modelUpdated READ modelUpdated NOTIFY modelUpdatedChanged)
    Q_PROPERTY(QVariantList sentCommands READ sentCommands NOTIFY sentCommandsChanged)
    Q_PROPERTY(QStringList logLines READ logLines NOTIFY logLinesChanged)
    Q_PROPERTY(bool isEditorOnly MEMBER m_isEditorOnly CONSTANT)
    Q_PROPERTY(int layoutDirection MEMBER m_layoutDirection CONSTANT)

public:
    explicit FakeApplication(QObject *parent = nullptr);

    bool modelUpdated() const { return m_modelUpdated; }
    QVariantList sentCommands() const { return m_sentCommands; }
    QStringList logLines() const { return m_logLines; }

    // What the forms call.
    Q_INVOKABLE QObject *getToolsModel(bool modelUpdated, int toolType);
    Q_INVOKABLE QJsonValue getToolChannels(const QString &toolName) const;
    Q_INVOKABLE bool isToolChannelLinked(const QString &toolName, const QString &channelId) const;
    Q_INVOKABLE bool checkToolConnectionStatus(const QUuid &toolUuid) const;
    Q_INVOKABLE void sendCommandTo(const QString &command, const QUuid &destination,
                                   const QVariantMap &parameters = QVariantMap());
    Q_INVOKABLE QUuid getToolObjectIdFromName(const QString &toolName) const;
    Q_INVOKABLE void log(const QString &message);
    Q_INVOKABLE QString getCurrentISO639LngCode() const { return QStringLiteral("en"); }

    // What the test scripts.
    /*!
     * Adds a tool of \a toolType named \a name whose configuration holds
     * \a channels (the "channels" records {id, name, value: [{id, value}]})
     * of which \a linkedChannels are linked; the tools' lists change.
     */
    Q_INVOKABLE QObject *addTool(const QString &name, int toolType, const QVariantList &channels = QVariantList(),
                                 const QStringList &linkedChannels = QStringList());
    Q_INVOKABLE void clearTools();
    Q_INVOKABLE void setToolConnected(const QString &toolName, bool connected);
    Q_INVOKABLE void clearRecords();
    //! Sends commandReplyReceived(\a command, \a data) as a tool's reply would.
    Q_INVOKABLE void reply(const QString &command, const QVariantMap &data);

Q_SIGNALS:
    void modelUpdatedChanged();
    void sentCommandsChanged();
    void logLinesChanged();
    void commandReplyReceived(const QString &command, const QVariantMap &data);
    void deviceConnectionChanged();
    void sigCmdCbValidate();
    void sigCmdCbReturn();
    void sigCmdCbStart();
    void sigTextSetByBarcode(const QString &text, bool carriageReturn);

private:
    FakeTool *toolNamed(const QString &name) const;
    void toolsChanged();

    bool m_modelUpdated = false;
    bool m_isEditorOnly = false;
    int m_layoutDirection = Qt::LeftToRight;
    QList<FakeTool *> m_tools;
    QStringList m_connectedTools;
    QVariantList m_sentCommands;
    QStringList m_logLines;
};

/*!
 * The test's stand-in for the sequence editor ("editor"): it records every
 * call in calls (one map per call: "name" and "args"), and does to the
 * selected step what the editor would (setSelectedStepInfoData,
 * setSelectedUsedTool). The steps list is what the test gives it.
 */
class FakeEditor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList calls READ calls NOTIFY callsChanged)
    Q_PROPERTY(QObject *selectedNode READ selectedNode WRITE setSelectedNode NOTIFY selectedNodeChanged)

public:
    explicit FakeEditor(QObject *parent = nullptr);
    ~FakeEditor() override;

    QVariantList calls() const { return m_calls; }
    QObject *selectedNode() const;
    void setSelectedNode(QObject *node);

    Q_INVOKABLE void checkProjectModified();
    // Returns nothing, as the editor does: a form cannot tell from it whether the step took the value.
    Q_INVOKABLE void setSelectedStepInfoData(const QString &key, const QVariant &value);
    Q_INVOKABLE void setSelectedUsedTool(const QString &key, const QString &toolName);
    Q_INVOKABLE QObject *getSelectedStepInfo() const;
    Q_INVOKABLE QString getSelectedNodeUid() const;
    Q_INVOKABLE QVariantMap getAllSteps(const QString &kind = QString()) const;
    Q_INVOKABLE void updateLinkout(const QString &stepId);
    Q_INVOKABLE QString generateUuid();
    Q_INVOKABLE void addExternalLink(const QVariantMap &linkInfo);
    Q_INVOKABLE void deleteExternalLink(const QString &name);
    Q_INVOKABLE void saveLastActionValues(const QVariantMap &values);
    /*!
     * The element id of the tool named \a toolName, as the editor answers it:
     * the one given by setToolUuids(); else, once setResolvableTools() was
     * called, a fixed id for its names only; else the test topology's. Null
     * when none bears it.
     */
    Q_INVOKABLE QUuid getUuidFromToolName(const QString &toolName);

    // The operator input forms: a condition's pattern is tried by the real
    // editor; a tool's identifier is the one the test gives it.
    Q_INVOKABLE QString checkRegex(const QString &pattern, const QString &testString);
    //! The identifiers getUuidFromToolName() answers, by tool name.
    Q_INVOKABLE void setToolUuids(const QVariantMap &uuids);

    // What the test scripts and reads.
    //! The steps getAllSteps() answers: \a identifiers by UUID, of the kinds \a kinds by UUID.
    Q_INVOKABLE void setSteps(const QVariantMap &identifiers, const QVariantMap &kinds = QVariantMap());
    Q_INVOKABLE void clearCalls();
    //! The tool names getUuidFromToolName() finds an element for.
    Q_INVOKABLE void setResolvableTools(const QStringList &toolNames);
    //! The calls named \a name, in order, each the list of its arguments.
    Q_INVOKABLE QVariantList callsNamed(const QString &name) const;
    Q_INVOKABLE int countOf(const QString &name) const;

    //! The topology the tool names are resolved in.
    void setTopology(const FakeApplication *application) { m_topology = application; }

Q_SIGNALS:
    void callsChanged();
    void selectedNodeChanged();

private:
    void record(const QString &name, const QVariantList &args = QVariantList());


    NodeInfo *m_selectedNode = nullptr;
    std::unique_ptr<SequenceGraph> m_realEditor;
    QVariantMap m_toolUuids;
    QVariantMap m_stepIdentifiers;
    QVariantMap m_stepKinds;
    QStringList m_resolvableTools;
    bool m_resolvableToolsGiven = false;
    QVariantList m_calls;
    int m_uuidCount = 0;
    const FakeApplication *m_topology = nullptr;
};

/*!
 * The test's stand-in for the information server: the target station
 * checks it was asked for, answered when the test says so.
 */
class FakeInformationServer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList checkedIps READ checkedIps NOTIFY checkedIpsChanged)

public:
    using QObject::QObject;

    QStringList checkedIps() const { return m_checkedIps; }
    Q_INVOKABLE void checkTargetHalvoConnection(const QString &ip);
    Q_INVOKABLE void answer(bool connected) { Q_EMIT sigRecieveTargetStatus(connected); }

Q_SIGNALS:
    void checkedIpsChanged();
    void sigRecieveTargetStatus(bool connected);

private:
    QStringList m_checkedIps;
};

//! The test's stand-in for the operating system: printers and their label sizes.
class FakeSystem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    //! The printers the print system has no queue for; none unless a test sets them.
    Q_PROPERTY(QStringList printersWithoutQueue MEMBER m_printersWithoutQueue NOTIFY printersChanged)
    //! Stands for the installed list; notified with it.
    Q_PROPERTY(QStringList printers READ listPrinterNames NOTIFY printersChanged)
    //! How often the form asked for the print queues.
    Q_PROPERTY(int queueRequests MEMBER m_queueRequests NOTIFY printersChanged)

    Q_INVOKABLE QStringList listPrinterNames() const;
    Q_INVOKABLE QVariantMap getInstalledPrinterParameters(const QString &printerName) const;
    Q_INVOKABLE bool printerHasQueue(const QString &name) const { return !m_printersWithoutQueue.contains(name); }
    Q_INVOKABLE void refreshPrintQueues()
    {
        ++m_queueRequests;
        Q_EMIT printersChanged();
    }

Q_SIGNALS:
    void printersChanged();

private:
    QStringList m_printersWithoutQueue;
    int m_queueRequests = 0;
};

} // namespace FormsTest
