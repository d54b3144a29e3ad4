#pragma once

#include <plugins_management/pluginframework_global.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>
#include <QtPlugin>

/*!
 * \file
 * What a plug-in library's root object is to the program.
 *
 * Every plug-in library exports one root object that implements IPlugin
 * under the interface id IPlugin_iid. The root carries a null object UUID
 * and serves as the prototype from which createInstance() makes one
 * instance per configured element.
 */

class PLUGINFRAMEWORK_EXPORT IPlugin
{
public:
    /*!
     * The kind of a plug-in, as a four-character code whose first character
     * sits in the highest byte. Unknown is what loading refuses.
     */
    enum Type : int {
        Unknown = -1,
        Step = 0x53746570, //!< "Step"
        Tool = 0x546F6F6C, //!< "Tool"
        Device = 0x44657669, //!< "Devi"
        Driver = 0x44726976, //!< "Driv"
        Workwindow = 0x57726B77, //!< "Wrkw", carried by no plug-in class
    };

    //! The kind of tool a tool plug-in drives (its "toolType" property).
    enum ToolType : int {
        NoToolType = -1,
        Tightening = 0,
        Positioning = 1,
        Picking = 2,
        Gpio = 3,
        BitSocket = 5,
        Others = 6,
    };

    virtual ~IPlugin() = default;

    virtual QUuid objectUuid() const = 0;
    virtual QString getName() const = 0;
    virtual QUuid pluginUuid() const = 0;
    virtual QString pluginName() const = 0;
    //! The packed version (versionFromString()).
    virtual quint64 pluginVersion() const = 0;
    virtual Type pluginType() const = 0;
    virtual QStringList compatiblePlugins() const = 0;
    //! "{plug-in UUID},major.minor.patch".
    virtual QString compatibilityString() const = 0;
    //! The property \a name; \a found (when given) tells whether it exists.
    virtual QVariant getProperty(const QString &name, bool *found = nullptr) const = 0;
    virtual QVariant getProperty(const QString &name, const QVariant &defaultValue) const = 0;

    //! Stores the main configuration and rebuilds the instance's configuration tree.
    virtual bool setMainConfig(QSharedPointer<QJsonObject> mainConfig) = 0;
    //! The value at the dotted \a key of the main configuration.
    virtual QJsonValue getInMainConfig(const QString &key, const QJsonValue &defaultValue,
                                       bool *found = nullptr) const = 0;
    //! The value at the dotted \a key of the instance's configuration tree.
    virtual QJsonValue getInPluginConfig(const QString &key, const QJsonValue &defaultValue,
                                         bool *found = nullptr) const = 0;
    virtual QString getDebugIdentification() const = 0;

    //! A new object of the same plug-in class for the element \a objectUuid, without parent.
    virtual IPlugin *createInstance(const QUuid &objectUuid) const = 0;
    //! The sub-type text: one name, or several separated by commas.
    virtual const char *pluginSubTypeName() const = 0;

    //! The declared command names, each followed by ";" and its stop name when \a withStopNames.
    virtual QStringList getFunctions(bool withStopNames) const = 0;
    //! The command's description as compact JSON text, empty when unknown.
    virtual QString getFunctionDescription(const QString &commandName) const = 0;
    virtual QVariantMap getCommandParameters(const QString &commandName) const = 0;

    virtual QSharedPointer<QJsonObject> getMainConfig() const = 0;
    //! Writes \a value into the element's section of the main configuration and into the tree.
    virtual bool setInPluginConfig(const QString &key, const QJsonValue &value) = 0;
    //! Replaces the value at an existing dotted \a key of the main configuration.
    virtual bool setInMainConfig(const QString &key, const QJsonValue &value) = 0;
};

#define IPlugin_iid "fr.velmar.rd.box.IPlugin/2.0"

Q_DECLARE_INTERFACE(IPlugin, IPlugin_iid)
