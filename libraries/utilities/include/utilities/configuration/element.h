#pragma once

#include <utilities/utilslib_global.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

/*!
 * One entry of the element file "elements.json" in memory: an element of
 * the station topology (the workplace, a device, a tool, a driver or an end
 * element), its configuration sections and its links to the elements below.
 *
 * An entry is read with parseConfig() and written with save(), which stores
 * of the "parameters", "channels" and "presets" arrays only what differs
 * from the plug-in's defaults. An element is valid when both its object id
 * and its plug-in id are set.
 *
 * Parameter entries are JSON objects with "id", "name", "value" (a scalar,
 * or for a channel an array of sub-entries) and "visibility" ("public",
 * "protected", "readonly", "hidden"); other keys pass through untouched.
 * A link is written as {"objId": …, "channels": [{"id": <channel of the
 * linked element>, "value": <own channel>}, …]}.
 *
 * Elements live on the main thread; nothing is locked.
 */
class UTILSLIB_EXPORT Element : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString type_uid READ typeUid CONSTANT)
    Q_PROPERTY(QString name READ elementName CONSTANT)
    Q_PROPERTY(QString instance_uid READ getObjectId CONSTANT)
    Q_PROPERTY(QStringList parameters READ configurationKeys CONSTANT)
    Q_PROPERTY(QString reference READ elementReference CONSTANT)

public:
    //! An element with the ids read from the texts (the null uuid for a text that is none).
    Element(const QString &objId, const QString &plgId, QObject *parent = nullptr);
    //! An element with a new random object id and no plug-in id.
    explicit Element(QObject *parent = nullptr);
    //! An element read from the file \a entry stored under the key \a objId; test isValid().
    Element(const QString &objId, const QJsonObject &entry, QObject *parent = nullptr);
    //! A parentless copy, without object name and command names.
    Element(const Element &other);
    Element &operator=(const Element &other);

    /*!
     * Takes the ids, texts, links and linked elements of \a other and merges
     * its configuration into this one's (keys only this element has stay).
     * The command names, object name and parent stay as they are.
     */
    void update(const Element &other);
    //! update() from the pointed element; a null pointer is logged and changes nothing.
    void update(QSharedPointer<Element> other);

    //! Whether the object id and the plug-in id are both set.
    bool isValid() const { return !objId.isNull() && !plgId.isNull(); }
    //! Whether the element is valid and has a name and a plug-in name.
    bool isComplete() const { return isValid() && !name.isEmpty() && !pluginName.isEmpty(); }
    //! The object id as braces text.
    QString getObjectId() const { return objId.toString(); }

    //! The operation type given by the product catalogue when a device is added.
    QString opType() const { return m_opType; }
    void setOpType(const QString &opType) { m_opType = opType; }
    //! The operation revision given by the product catalogue when a device is added.
    QString opRev() const { return m_opRev; }
    void setOpRev(const QString &opRev) { m_opRev = opRev; }
    //! The command names of the element's plug-in instance; not stored.
    QStringList pluginCommandNames() const { return m_pluginCommandNames; }
    void setPluginCommandNames(const QStringList &names) { m_pluginCommandNames = names; }

    /*!
     * The object id of the one linked element (a tool's device), or the null
     * uuid when there are none or several. A single link that is not
     * resolved yet is logged.
     */
    QUuid getParentUuid() const;

    //! The "channels" section when it is an array, otherwise an empty array.
    QJsonArray getChannels() const;
    //! The "parameters" section when it is an array, otherwise an empty array.
    QJsonArray getParameters() const;
    //! Whether the "channels" section holds at least one entry.
    bool hasChannels() const;
    //! The configuration as variants, with "reference" set to the element's reference.
    QVariantMap variantParameters() const;

    //! Sets the configuration section \a key to \a value.
    void setConfiguration(const QString &key, const QJsonValue &value);
    //! Appends \a value to the array under \a key; an absent key or a non-array is left alone.
    void insertInConfiguration(const QString &key, const QJsonValue &value);
    /*!
     * Replaces the entry of the array under \a key that has the "id" of
     * \a value, or appends \a value; an absent key becomes [value] and a
     * non-array is left alone.
     */
    void updateInConfiguration(const QString &key, const QJsonValue &value);
    //! Shortens the array under \a key to its first \a n entries when 0 ≤ n < its size.
    void keepNParameter(const QString &key, int n);
    /*!
     * Edits the array under \a key in place. With a \a parentId, every entry
     * with that id gets the "value" of \a edited, or, when its value is an
     * array of sub-entries, has the sub-entry with the id of \a edited
     * replaced by \a edited. Without a parent id, the entry with the id of
     * \a edited is renamed to the "key" of \a edited.
     */
    void setValueFromId(const QString &key, const QString &parentId, const QJsonObject &edited);
    //! Merges each given section into the configuration; the given values win where they differ.
    void mergeParameters(const QMap<QString, QJsonValue> &values);
    //! Adds the sections of \a defaults that the configuration does not have.
    void mergeDefParameters(const QJsonObject &defaults);

    //! Sets the channel mappings of the link to the element \a objId.
    void setLinkChannels(const QString &objId, const QJsonValue &channels);
    //! Whether the first mapping that names the own channel \a channelId maps it to a channel.
    bool channelHasLink(const QString &channelId) const;
    //! Adds the links of a "links" array; their elements stay unresolved (null).
    void insertLinks(const QJsonValue &links);

    /*!
     * Reads the file \a entry stored under the key \a objId. The entry's
     * "objId" must equal the key exactly and both ids must be uuids;
     * otherwise the entry is logged and false returned.
     */
    bool parseConfig(const QString &objId, const QJsonObject &entry);
    //! Writes the element into \a entry with only its differences from the plug-in's \a defaults.
    void save(QJsonObject &entry, const QJsonObject &defaults) const;
    /*!
     * The entries of \a current that save() stores: public entries (and
     * "usbPath" and "serialId" whatever their visibility) unknown to
     * \a defaults whole, and those whose default is public or protected as
     * "id" with the changed "value" and/or "name".
     */
    QJsonArray compareArrays(const QJsonArray &current, const QJsonArray &defaults) const;

    //! The plug-in id as braces text (the QML property "type_uid").
    QString typeUid() const { return plgId.toString(); }
    //! The display name (the QML property "name").
    QString elementName() const { return name; }
    //! The device or tool reference (the QML property "reference").
    QString elementReference() const { return reference; }
    //! The configuration section keys in key order (the QML property "parameters").
    QStringList configurationKeys() const { return configuration.keys(); }

    //! The element's object id, unique in the element file and the key of its entry.
    QUuid objId;
    //! The id of the plug-in that implements the element.
    QUuid plgId;
    //! The display name; parsing an entry names the object "Elt_" followed by it.
    QString name;
    //! Set by the workspace from the built plug-in instance; not stored.
    QString pluginName;
    //! The reference of the device or tool, such as its product catalogue reference.
    QString reference;
    //! The sections by key: "parameters", "channels", "presets", "channelModel", …
    QMap<QString, QJsonValue> configuration;
    //! The channel mapping array of each link, by the linked element's objId text.
    QMap<QString, QJsonValue> linkChannels;
    //! The linked elements by objId; null until the workspace resolves them.
    QMap<QUuid, QSharedPointer<Element>> linkedElements;

private:
    QString m_opType;
    QString m_opRev;
    QStringList m_pluginCommandNames;
};
