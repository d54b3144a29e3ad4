#pragma once

#include <utilities/kernel/d_data_storage.h>
#include <plugins_management/bus/i_messenger.h>
#include <plugins_management/plugin/i_plugin.h>
#include <plugins_management/pluginframework_global.h>

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QMultiMap>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

class DAbstractCommand;
class DMessenger;
class DOrder;
class DPluginConfig;
class ILocalWorker;

/*!
 * \class DAbstractPlugin
 * The base of every plug-in class: identity, properties, the table of its
 * commands, the running orders, the configuration layers and the link to
 * its lower elements.
 *
 * One object of a plug-in class is the library's root: it has a null
 * object UUID, no messenger, and only answers identity queries and makes
 * instances. Every configured element is one more object of the class,
 * made with createInstance(), which gets its own messenger on the bus and
 * lives on a thread of its own; everything it does runs there.
 *
 * \section1 Writing a plug-in class
 * - The constructor takes (object UUID, parent), hands the base the
 *   plug-in's fixed UUID, name, type and version, then sets the property
 *   "typeName" to its sub-type text (and "toolType" for a tool).
 * - initPluginCommands() declares each command with
 *   declareInstructionCommand() (a new command object with the instance
 *   as parent), calls initAbstractCommands() for "connect" and "init",
 *   attaches its own worker with initLocalDestination(), and ends with
 *   \c{emit sigCommandsInitDone(objectUuid(), commandNames())}.
 * - createInstance() returns a new object of the class for the UUID.
 *
 * \section1 Configuration
 * The instance's configuration tree is built by setMainConfig() from four
 * layers merged in order: its identity record, the plug-in's file, the
 * instance's file (both "config_plugin.json" in the folders named by the
 * braced plug-in and object UUIDs under the plug-in configuration folder)
 * and the element's section "elements.{objectUuid}" of the main
 * configuration. Every read and write of the shared main configuration
 * takes mainConfigurationLock().
 *
 * \section1 Instructions
 * An instruction names a declared command, which then runs as an order of
 * a clone of it, or the stop name of running orders. A refused instruction
 * is acknowledged with order id 0; unknown commands, missing "orderId" and
 * unknown orders also send the errors 6, 7 and 5. A disconnected instance
 * runs only "connect" (and stops).
 *
 * \section1 Bypass mode
 * A bypass instance runs no command: it passes instructions and
 * acknowledgements to its single lower element, and replies of that lower
 * element back to the element that last addressed it.
 */
class PLUGINFRAMEWORK_EXPORT DAbstractPlugin : public DDataStorage, public IPlugin
{
    Q_OBJECT
    Q_INTERFACES(IPlugin)

public:
    enum _enDataStorageVariable {
        CeDsvPluginUuid = DDataStorage::_CeDsvNbr,
        CeDsvPluginName,
        CeDsvPluginVersion,
        CeDsvPluginType,
        CeDsvCompatiblePlugins,
        CeDsvCommands,
        _CeDsvNbr
    };
    Q_ENUM(_enDataStorageVariable)

    DAbstractPlugin(const QUuid &pluginUuid, const QString &pluginName, IPlugin::Type type, quint64 version,
                    const QUuid &objectUuid, QObject *parent = nullptr, bool bypass = false);
    explicit DAbstractPlugin(QObject *parent = nullptr);
    ~DAbstractPlugin() override;

    //! The base class behind \a plugin, null for null or for an object of another class.
    static DAbstractPlugin *fromIPlugin(IPlugin *plugin);
    static DAbstractPlugin *fromIPlugin(const QSharedPointer<IPlugin> &plugin);

    // Identity
    QUuid objectUuid() const override;
    //! The "name" property or configuration key, else the plug-in name, else the braced object UUID.
    QString getName() const override;
    QUuid pluginUuid() const override;
    QString pluginName() const override;
    quint64 pluginVersion() const override;
    IPlugin::Type pluginType() const override;
    QStringList compatiblePlugins() const override;
    QString compatibilityString() const override;

    // Properties
    //! A stored property, else the dotted \a name in the configuration tree (as a QJsonValue).
    QVariant getProperty(const QString &name, bool *found = nullptr) const override;
    QVariant getProperty(const QString &name, const QVariant &defaultValue) const override;
    //! Stores \a value when the property is new or \a force is set; no signal.
    bool setProperty(const QString &name, const QVariant &value, bool force = false);
    //! Stores \a value when the property exists or \a force is set, and emits sigPropertyUpdated().
    bool updateProperty(const QString &name, const QVariant &value, bool force = false);
    bool containsProperty(const QString &name) const;

    // Commands
    QStringList getFunctions(bool withStopNames) const override;
    QString getFunctionDescription(const QString &commandName) const override;
    QVariantMap getCommandParameters(const QString &commandName) const override;
    //! The declared command names, sorted.
    QStringList commandNames() const;

    // Configuration layers
    bool setMainConfig(QSharedPointer<QJsonObject> mainConfig) override;
    QJsonValue getInMainConfig(const QString &key, const QJsonValue &defaultValue,
                               bool *found = nullptr) const override;
    QJsonValue getInPluginConfig(const QString &key, const QJsonValue &defaultValue,
                                 bool *found = nullptr) const override;
    /*!
     * The top-level \a key of the plug-in configuration in the form of an
     * element's record (DPluginConfig::recordOf()): getInPluginConfig()'s
     * value, with the visibility its nodes were given kept; null when it is
     * not there. What a plug-in's own getInPluginConfig() answers differently
     * from its tree is taken as it answers.
     */
    QJsonValue getRecordInPluginConfig(const QString &key) const;
    QString getDebugIdentification() const override;
    QSharedPointer<QJsonObject> getMainConfig() const override;
    bool setInPluginConfig(const QString &key, const QJsonValue &value) override;
    bool setInMainConfig(const QString &key, const QJsonValue &value) override;
    //! "elements.{objectUuid}", followed by "." and \a key when \a key is not empty.
    QString getPluginConfigKey(const QString &key = QString()) const;

    // Lowers and instance parameters
    //! The roles of the lower elements, sorted.
    QStringList getRoles() const;
    //! The instance parameter \a key, invalid when absent.
    QVariant getFromParameters(const QString &key) const;
    //! Merges {key: value} into the instance parameters: a plain value already there is kept.
    void addToParameters(const QString &key, const QVariant &value);
    bool isInitDone() const { return m_initDone; }
    bool isConnected() const { return m_connected; }
    bool isBypass() const { return m_bypass; }
    QSharedPointer<DMessenger> messenger() const { return m_messenger; }

    /*!
     * Merges \a source into \a target and returns it: a missing key is
     * inserted, two maps are merged recursively, anything else in the
     * target stays as it is.
     */
    static QVariantMap mergeVariantMaps(QVariantMap target, const QVariantMap &source);

public slots:
    //! Declares the instance's commands when \a objectId is this instance.
    void sltInitPluginsCommands(const QUuid &objectId);
    //! Deletes the instance later when \a objectId is this instance.
    void sltKillInstance(const QUuid &objectId);
    //! Forgets the finished order; each order connects itself here.
    virtual void sltOrderFinished(qulonglong orderId, bool doneOk);
    //! Initialises an instance not yet initialised with its lowers and parameters.
    void sltInitPluginInstance(const QUuid &objectId, const QVariantMap &lowerIds, const QVariantMap &parameters);
    //! Follows the connection state of the lower elements, when \a objectId is one of them.
    void sltLowersEltConnexionChanged(const QUuid &objectId, bool connected);
    //! Answers sigGetResource() with the resource \a resourceName fitted to this instance.
    void sltGetResource(const QUuid &objectId, const QString &resourceName);

signals:
    void sigCommandsInitDone(QUuid objectId, QStringList commandNames);
    void sigInstanceInitDone(QUuid objectId, bool doneOk);
    void sigPluginConnectionChanged(QUuid objectId, bool isConnected);
    void sigInstanceDeleting(QUuid objectId);
    void sigPropertyUpdated(QString propertyName);
    void sigPluginConnectionError(QUuid objectId);
    void sigGetResource(QUuid objectId, QString resourceName, QByteArray resourceContent);

public:
    //! Takes ownership of \a command and declares it, replacing a command of the same name.
    void declareInstructionCommand(DAbstractCommand *command);
    //! Declares the built-in "connect" (stopped by "disconnect") and "init".
    void initAbstractCommands();

    bool initObjectId(const QString &name, const QUuid &objectUuid);
    //! Initialises the instance once: parameters into the configuration, lowers, instance parameters.
    bool runInit(const QVariantMap &lowerIds, const QVariantMap &parameters);
    //! Takes the state of the lower elements: up only when every one of them is.
    void followLowersConnection();
    //! Every lower element the instance follows: its roles' and its record's.
    QList<QUuid> lowerIds() const;
    //! Attaches the instance's own worker; its connection becomes the instance's.
    void initLocalDestination(ILocalWorker *worker);

    qulonglong sendAnError(quint64 messageId, IMessenger::EnErrorCode code, const QVariantMap &errorData);

protected:
    //! Declares the plug-in's commands; see "Writing a plug-in class".
    virtual void initPluginCommands() = 0;

    //! The live instance parameters, the map every command clone gets as "pluginParameters".
    QVariantMap &instanceParameters() { return m_parameters; }
    //! The ids of the running orders.
    QList<quint64> orderIds() const { return m_orders.keys(); }
    //! The running orders that a stop instruction can still reach, by stop name.
    QMultiMap<QString, quint64> stoppableOrders() const { return m_stopCommands; }

    //! Stops the running order \a orderId with \a stopCommandName, or sends error 5.
    void removeInstruction(quint64 messageId, quint64 orderId, const QUuid &senderId,
                           const QString &stopCommandName, const QVariantMap &parameters);

private slots:
    void sltReceiveAnError(qulonglong messageId, const QUuid &src, IMessenger::EnErrorCode errorCode,
                           const QVariantMap &errorData);
    void sltReceiveAnInstruction(qulonglong messageId, const QUuid &senderId, const QString &commandName,
                                 const QVariantMap &commandParameters, int replyTimeout);
    void sltPluginConnexionChanged(bool connected);
    void sltPluginConnexionError();
    void sltBypassReceiveAnInstruction(qulonglong messageId, const QUuid &src, const QString &commandName,
                                       const QVariantMap &instructionParameters, int replyTimeout);
    void sltBypassReceiveAnInstructionAcknowledge(qulonglong messageId, const QUuid &src, qulonglong orderId,
                                                  const QString &stopCommandName);
    void sltBypassReceiveAnOrderReply(qulonglong messageId, const QUuid &src, qulonglong orderId,
                                      const QVariantMap &replyData);
    void sltBypassReceiveAReplyAcknowledge(qulonglong messageId, const QUuid &src, qulonglong orderId);

private:
    void init(const QUuid &pluginUuid, const QString &pluginName, IPlugin::Type type, quint64 version,
              const QUuid &objectUuid);
    int connectMessenger();
    QSharedPointer<DAbstractCommand> declaredCommand(const QString &commandName, const char *nullCommandLog) const;
    //! Whether the instance has its messenger; logs when it has none.
    bool hasMessenger() const;
    QUuid bypassLower() const;
    //! Whether \a src is the single lower element; logs and refuses anyone else.
    bool isBypassLower(const QUuid &src) const;
    void refuseInstruction(quint64 messageId, const QUuid &senderId);
    QByteArray fittedResource(const QByteArray &content, const QUuid &objectId) const;
    //! Removes the instance's section of the main configuration when the instance made it.
    void releaseOwnConfigSection();

    QMap<QString, QSharedPointer<DAbstractCommand>> m_commands;
    QMultiMap<QString, quint64> m_stopCommands;
    QMap<quint64, QSharedPointer<DOrder>> m_orders;
    QSharedPointer<DMessenger> m_messenger;
    bool m_bypass = false;
    bool m_initDone = false;
    bool m_connected = false;
    QMap<QString, QUuid> m_lowers;
    QVariantMap m_parameters;
    QVariantMap m_properties;
    QSharedPointer<QJsonObject> m_mainConfig;
    //! Whether the instance's section of the main configuration was looked for before its first write.
    bool m_configSectionChecked = false;
    //! The section did not exist before: the instance made it, and removes it when it goes.
    bool m_ownsConfigSection = false;
    QStringList m_functions;
    QStringList m_functionNames;
    QPointer<DPluginConfig> m_pluginConfig;
    QUuid m_bypassUpper;
    // An acknowledgement names the message it acknowledges by its id: the
    // instructions passed down and the replies passed up are kept apart, so
    // that an acknowledgement of the one kind never stands for the other.
    //! The instructions passed down, by their id: the id the upper sent them with.
    QMap<quint64, quint64> m_bypassMessageIds;
    //! The replies passed up, by their id: the id the lower sent them with.
    QMap<quint64, quint64> m_bypassReplyIds;
};
