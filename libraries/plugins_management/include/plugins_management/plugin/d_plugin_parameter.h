#pragma once

#include <plugins_management/pluginframework_global.h>
#include <utilities/models/q_object_list_model.h>

#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class DPluginParameter;
class OLM_DPluginParameter;

//! The shared handle through which configuration trees hold their parameters.
using pDPluginParameter = QSharedPointer<DPluginParameter>;

/*!
 * One node of the configuration tree of a plug-in instance.
 *
 * A parameter is read once from JSON, which fixes its kind for good:
 * - null or undefined: CePkNone, no value;
 * - a bool, a number, a string: CePkBool, CePkNumber (held as a double),
 *   CePkString;
 * - an array: CePkList, whose children (one per element, named by their
 *   index unless their JSON gives an id) live in an OLM_DPluginParameter;
 * - an object with both "id" and "value": CePkNode, with the texts "id",
 *   "name", "comment", "varType", the "visibility" ("hidden", "readonly",
 *   "public") and one child parameter read from "value";
 * - any other object: CePkMap, held as a value map.
 *
 * Later JSON is merged in with updateFromJson() or updateFromOther()
 * without changing the kind. The content comes back as JSON (toJson(),
 * full or compact) or as plain values (toVariant()) for the commands of an
 * instance.
 *
 * A list owns its model and a node its child through shared pointers;
 * parameters that merge share them. QML sees plain object pointers only
 * (the \c value property), which it never owns.
 *
 * Parameters take no lock: a tree is used from one thread at a time.
 */
class PLUGINFRAMEWORK_EXPORT DPluginParameter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ getId WRITE setId NOTIFY sigParameterChanged FINAL)
    Q_PROPERTY(QString name READ getDisplayName WRITE setName NOTIFY sigParameterChanged FINAL)
    Q_PROPERTY(QVariant value READ getQmlValue WRITE setValue NOTIFY sigParameterChanged FINAL)
    Q_PROPERTY(QString comment READ getComment CONSTANT)
    Q_PROPERTY(QString varType READ getVarType CONSTANT)
    Q_PROPERTY(bool visible READ isVisible CONSTANT)
    Q_PROPERTY(bool readonly READ isReadonly CONSTANT)

public:
    enum EnParameterKind {
        CePkNone = 0, //!< JSON null or undefined
        CePkList = 1, //!< a JSON array
        CePkNode = 2, //!< a JSON object with both "id" and "value"
        CePkString = 3, //!< a JSON string
        CePkNumber = 4, //!< a JSON number
        CePkBool = 5, //!< a JSON bool
        CePkMap = 6, //!< any other JSON object
    };
    Q_ENUM(EnParameterKind)

    enum EnVisibility {
        CeVisHidden = 0,
        CeVisReadonly = 1,
        CeVisPublic = 2,
    };

    //! The visibility texts of the JSON form and their numbers: "hidden" 0, "readonly" 1, "public" 2.
    static const QMap<QString, int> c_visibilityStrings;

    //! An empty parameter: kind CePkNone, hidden, empty texts, no value.
    explicit DPluginParameter(QObject *parent = nullptr);
    //! A parameter read from \a json.
    explicit DPluginParameter(const QJsonValue &json);
    //! A parameter read from \a json, then named \a id unless its JSON gave it an id.
    DPluginParameter(const QString &id, const QJsonValue &json);
    DPluginParameter(qint64 id, const QJsonValue &json);
    ~DPluginParameter() override;

    static pDPluginParameter fromJson(const QJsonValue &json);
    static pDPluginParameter fromJson(const QString &id, const QJsonValue &json);
    static pDPluginParameter fromJson(qint64 id, const QJsonValue &json);

    //! Fills kind, value and texts from \a json; meant for new parameters only. Emits nothing.
    void setFromJson(const QJsonValue &json);

    EnParameterKind getKind() const { return m_kind; }
    QString getId() const { return m_id; }
    QString getName() const { return m_name; }
    //! The name, or the id when the name is empty (the QML \c name).
    QString getDisplayName() const;
    QString getComment() const { return m_comment; }
    QString getVarType() const { return m_varType; }
    int getVisibility() const { return m_visibility; }
    bool isVisible() const { return m_visibility != CeVisHidden; }
    bool isReadonly() const { return m_visibility != CeVisPublic; }

    /*!
     * The stored value: the scalar or value map; for a list the model as an
     * \c{OLM_DPluginParameter *}; for a node the child as a pDPluginParameter.
     * The pointers stay valid only while the parameter holds them.
     */
    QVariant getValue() const;
    //! The value as QML reads it: the model or the child as a plain object pointer, else the stored value.
    QVariant getQmlValue() const;
    //! The list model of a CePkList parameter, else null.
    QSharedPointer<OLM_DPluginParameter> getList() const { return m_list; }
    //! The child of a CePkNode parameter, else null.
    pDPluginParameter getChild() const { return m_child; }

    //! Names the parameter when it has no id yet; emits sigParameterChanged() when it does.
    void setId(const QString &id);
    void setId(qint64 n);
    void setName(const QString &name);
    /*!
     * Stores \a value when it differs and emits sigParameterChanged(). A
     * list or a node keeps its kind: the value is merged as JSON into it
     * (updateFromJson()) and the signal follows when that took it.
     */
    void setValue(const QVariant &value);
    void setVarType(const QString &varType);

    //! Same kind, id, name, value and visibility; lists and nodes hold the same model or child.
    bool operator==(const DPluginParameter &other) const;
    bool operator!=(const DPluginParameter &other) const { return !(*this == other); }
    //! Same kind and same non-empty id.
    bool isLike(const DPluginParameter &other) const;
    bool isLike(const pDPluginParameter &other) const;

    //! Takes over the value of a parameter that isLike() this one, and the texts this one lacks.
    void updateFromOther(const pDPluginParameter &other);
    //! Merges \a json into the parameter when it fits the kind; false when it does not.
    bool updateFromJson(const QJsonValue &json);
    //! Merges the object \a json into the child of this list whose id is its "parentId".
    bool setValueId(const QJsonValue &json);

    //! The forms the tree is written in.
    enum class JsonForm {
        //! Every text and every visibility.
        Full,
        //! Without the empty texts of nodes and without the visibility of hidden ones.
        Compact,
        /*!
         * The compact form that keeps a hidden node's visibility, in the
         * words its JSON named it ("hidden", or one the tree does not
         * know): the form of an element's record, which readers that take
         * a node without visibility for a shown one read, and which may be
         * written back. A node that came without visibility stays without.
         */
        Record
    };

    //! The JSON form; the compact form leaves out empty texts of nodes and the visibility of hidden ones.
    QJsonValue toJson(bool compact) const { return toJson(compact ? JsonForm::Compact : JsonForm::Full); }
    QJsonValue toJson(JsonForm form) const;
    //! The plain-value form that the commands of an instance read.
    QVariant toVariant() const;

    //! Reads through map keys down to an id; \a found is set when the path ends at an id.
    QJsonValue getValue(const QStringList &path, bool &found) const;
    //! Writes through map keys down to an id, creating the child of a missing key.
    bool setValue(const QStringList &path, const QJsonValue &json);

Q_SIGNALS:
    void sigParameterChanged();

private:
    bool holdsSameValue(const DPluginParameter &other) const;
    bool mergeArray(const QJsonArray &array);
    bool mergeObjectById(const QJsonObject &object);
    void readNode(const QJsonObject &object);
    QJsonValue nodeToJson(JsonForm form) const;
    QJsonValue mapToJson(JsonForm form) const;
    QJsonValue storedValueToJson() const;
    QVariant listToVariant() const;

    QString m_id;
    QString m_name;
    QVariant m_value;
    QString m_comment;
    QString m_varType;
    int m_visibility = CeVisHidden;
    //! The visibility the JSON the node was read from named, as it was written; empty when none.
    QString m_givenVisibility;
    EnParameterKind m_kind = CePkNone;
    QSharedPointer<OLM_DPluginParameter> m_list;
    pDPluginParameter m_child;
};

/*!
 * The QML list model of the children of a list parameter. It shares its
 * items with whoever else holds them and is itself held by the list
 * parameters that refer to it.
 */
class PLUGINFRAMEWORK_EXPORT OLM_DPluginParameter : public __qobjectsqmllist::QObjectListModelBase<DPluginParameter>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

Q_DECLARE_METATYPE(pDPluginParameter)
