#pragma once

#include <plugins_management/plugin/d_plugin_parameter.h>
#include <plugins_management/pluginframework_global.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

/*!
 * The configuration tree of one plug-in instance: one parameter tree per
 * top-level key, kept in key order.
 *
 * The plug-in base makes it with the instance as its Qt parent, resets it
 * from the instance's identity record (initWithJson()), merges each
 * configuration layer into it (updateWithJson()), answers the instance's
 * configuration queries by dotted key (getValue()) and writes whole
 * top-level keys (setValue()). Plug-in code reaches it only through the
 * plug-in base.
 *
 * A layer is accepted only when its "plgId" is the tree's own, so a file of
 * another plug-in never leaks into an instance.
 *
 * The tree takes no lock: it is used from one thread at a time, the
 * factory's while the instance is being built and the instance's own
 * afterwards.
 */
class PLUGINFRAMEWORK_EXPORT DPluginConfig : public QObject
{
    Q_OBJECT

public:
    explicit DPluginConfig(QObject *parent = nullptr);
    ~DPluginConfig() override;

    //! Replaces the whole tree by one parameter per key of \a json. Always true.
    bool initWithJson(const QJsonObject &json);
    /*!
     * Merges one configuration layer. A layer without "plgId", or whose
     * "plgId" is not the tree's, is refused whole. Otherwise new keys are
     * added and existing ones merged; false when an existing parameter
     * refused its JSON, though every other key was applied.
     */
    bool updateWithJson(const QJsonObject &json);

    //! The path of the dotted \a key: "a.b" is a, b; empty parts are kept ("a..b" is a, "", b).
    static QStringList keyPath(const QString &dottedKey);
    //! The compact JSON of the key that starts \a path, or of a node below it; \a found tells whether it exists.
    QJsonValue getValue(const QStringList &path, bool &found) const;
    //! getValue() of the dotted \a key ("a.b" is the path a, b), or \a defaultValue when not found.
    QJsonValue getValue(const QString &key, const QJsonValue &defaultValue) const;
    /*!
     * The top-level \a key in the form of an element's record
     * (DPluginParameter::JsonForm::Record: compact, with the visibility of
     * hidden nodes kept), or null when there is no such key.
     */
    QJsonValue recordOf(const QString &key) const;
    //! Writes \a json into the top-level key that starts \a path; the further parts are not used.
    bool setValue(const QStringList &path, const QJsonValue &json);
    bool setValue(const QString &key, const QJsonValue &json);
    //! Hands \a json to the child of the list under \a key whose id is the object's "parentId".
    bool setValueId(const QString &key, const QJsonValue &json);

    //! The plain-value form of every key, as the instance's commands read it.
    QVariantMap getPlgnPrms() const;
    QJsonValue toJson(bool compact) const;
    void clear();

    //! The list model of the key's parameter when it is a list, else null.
    OLM_DPluginParameter *getOLMDPP(const QString &key) const;
    OLM_DPluginParameter *getChannelsOLMDPP() const;
    OLM_DPluginParameter *getParametersOLMDPP() const;
    OLM_DPluginParameter *getPresetsOLMDPP() const;

    //! The parameter under \a key, or null.
    pDPluginParameter getParameter(const QString &key) const;
    QStringList keys() const;

private:
    // Never holds a null parameter: every entry is made from JSON here.
    QMap<QString, pDPluginParameter> m_parameters;
};
