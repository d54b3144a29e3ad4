#pragma once

#include <plugins_management/plugin/i_plugin.h>

#include <QLatin1String>
#include <QUuid>

/*!
 * \file
 * What every plug-in class has in common, written once: its fixed
 * identity, the accessors that read it without an instance, and
 * createInstance().
 */

/*!
 * The fixed identity of a plug-in class: the values the loader reads from
 * the library's root object and that every instance carries. They are
 * constants of the class, so the accessors of DPluginClass answer without
 * loading the library or making an object.
 */
struct DPluginIdentity
{
    const char *uuid; //!< The plug-in UUID, braced: "{0b4346b0-40e8-4b15-bf9a-52189d73900e}".
    const char *name; //!< The plug-in name, as elements and logs show it.
    IPlugin::Type type;
};

/*!
 * \class DPluginClass
 * The part of a plug-in class that only its identity tells apart from
 * another's. A plug-in class derives from DPluginClass with itself and its
 * base class (DAbstractPlugin or one of its frames), names its identity in
 * one public constant \c pluginIdentity, and keeps the constructor
 * (object UUID, parent) that createInstance() calls:
 *
 * \code
 * class PToolNorbar : public DPluginClass<PToolNorbar, DAbstractTighteningTool>
 * {
 *     Q_OBJECT
 *     Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolNorbar")
 *     Q_INTERFACES(IPlugin)
 *
 * public:
 *     static constexpr DPluginIdentity pluginIdentity {
 *         "{0b4346b0-40e8-4b15-bf9a-52189d73900e}", "Plugin Tool Norbar", IPlugin::Tool };
 *
 *     explicit PToolNorbar(const QUuid &objectId = QUuid(), QObject *parent = nullptr);
 *     ...
 * };
 *
 * PToolNorbar::PToolNorbar(const QUuid &objectId, QObject *parent)
 *     : DPluginClass(getPluginId(), getPluginName(), version, objectId, parent)
 * \endcode
 *
 * The constructor hands the base its identity through the accessors, so
 * that the root object and every instance answer pluginUuid(),
 * pluginName() and pluginType() with the same constants. DPluginClass
 * adds no data and no virtual operation of its own; the constructors of
 * \a Base are its own.
 */
template <typename Plugin, typename Base>
class DPluginClass : public Base
{
public:
    //! The plug-in UUID.
    static QUuid getPluginId() { return QUuid::fromString(QLatin1String(Plugin::pluginIdentity.uuid)); }
    //! The plug-in name.
    static const char *getPluginName() { return Plugin::pluginIdentity.name; }
    //! The kind of plug-in.
    static IPlugin::Type getPluginType() { return Plugin::pluginIdentity.type; }

    //! A new object of the plug-in class for the element \a objectId, without parent.
    IPlugin *createInstance(const QUuid &objectId) const override { return new Plugin(objectId, nullptr); }

protected:
    using Base::Base;
};
