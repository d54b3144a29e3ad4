#pragma once

#include <plugins_management/plugin/i_plugin.h>
#include <plugins_management/pluginframework_global.h>

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QUuid>

class DElement;
//! The shared element record of one plug-in instance.
using pDElement = QSharedPointer<DElement>;

/*!
 * \file
 * What the rest of the program may ask of the plug-in manager: which
 * plug-ins are loaded and which instances exist.
 */

/*!
 * The query interface of the plug-in manager.
 *
 * The queries are called from any thread (in the station, the main thread)
 * while the manager's own thread loads plug-ins and makes and deletes
 * instances; each query reads one consistent state of the tables.
 *
 * "Loaded plug-ins" are the accepted plug-in files; "instances" are the
 * element records of the instances made from them. Step types are the names
 * in a step plug-in's sub-type text, split at every "," with nothing trimmed.
 */
class PLUGINFRAMEWORK_EXPORT IPluginsManager
{
public:
    //! An instance of this object UUID exists.
    virtual bool hasObject(const QUuid &objectId) const = 0;
    //! A plug-in of this UUID is loaded.
    virtual bool hasTypeUid(const QUuid &pluginId) const = 0;
    //! The instance's element record says it is connected; false without a record.
    virtual bool isObjectConnected(const QUuid &objectId) const = 0;
    //! At least one instance of this plug-in type exists (loaded plug-ins do not count).
    virtual bool hasType(IPlugin::Type type) const = 0;
    //! No instance exists.
    virtual bool isEmpty() const = 0;
    //! A loaded step plug-in declares this step type.
    virtual bool hasStepType(const QString &stepType) const = 0;
    /*!
     * The step plug-in that declares \a stepType, or a null UUID. When several
     * do, the one accepted first by the load wins.
     */
    virtual QUuid getTypeUuidFromStepType(const QString &stepType) const = 0;
    //! The loaded plug-ins of \a type, the most recently accepted first, one entry per accepted file.
    virtual QList<QUuid> getUuidListFromType(IPlugin::Type type) const = 0;
    //! Plug-in name to plug-in UUID for the loaded plug-ins of \a type.
    virtual QMap<QString, QUuid> getNamesFromType(IPlugin::Type type) const = 0;
    //! As getNamesFromType(), plus every sub-type name of those plug-ins.
    virtual QMap<QString, QUuid> getTypeNamesFromType(IPlugin::Type type) const = 0;
    /*!
     * The instances whose tool type carries \a toolTypeName, the most recently
     * made first. A name no tool type carries lists the tightening tools.
     */
    virtual QList<QUuid> getUuidsFromToolType(const QString &toolTypeName) const = 0;
    //! \a uuid in braces, followed by " (name)" when a bus endpoint announced that name.
    virtual QString tracePlugin(const QUuid &uuid) const = 0;
    //! Object UUID to plug-in type for every instance.
    virtual QMap<QUuid, IPlugin::Type> getPluginsTypes() const = 0;
    //! Plug-in UUID to plug-in name for every loaded plug-in.
    virtual QMap<QUuid, QString> getPluginsName() const = 0;
    /*!
     * The object UUID of the instance named \a name, or a null UUID. When
     * found, and \a pluginId is not null, the instance's plug-in UUID is
     * written to it; otherwise \a pluginId is left as it was.
     */
    virtual QUuid getObjectIdFromName(const QString &name, QUuid *pluginId = nullptr) const = 0;
    //! The element record of the instance \a objectId, or an empty pointer.
    virtual pDElement getElement(const QUuid &objectId) const = 0;
    //! The element record of the instance named \a name, or an empty pointer.
    virtual pDElement getElement(const QString &name) const = 0;

protected:
    ~IPluginsManager() = default;
};

/*!
 * The process's plug-in manager, or an empty pointer before it is made.
 * Callers must test it.
 */
PLUGINFRAMEWORK_EXPORT QSharedPointer<IPluginsManager> getPluginsManager();
