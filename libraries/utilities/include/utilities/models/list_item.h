#pragma once

#include <utilities/models/q_object_list_model.h>
#include <utilities/utilslib_global.h>

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

/*!
 * One entry of a simple choice list shown in QML: the shown part (a text or
 * a picture URL) and the value the entry stands for (a code).
 *
 * The languages and the keyboard layouts are lists of these, held through
 * shared pointers in an OLM_ListItem. The class has no named roles, so
 * delegates read its properties through modelData.
 */
class UTILSLIB_EXPORT ListItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString baseName READ baseName WRITE setBaseName NOTIFY baseNameChanged FINAL)
    Q_PROPERTY(QVariant reference READ reference WRITE setReference NOTIFY referenceChanged FINAL)

public:
    explicit ListItem(
        const QString &baseName = QString(), const QVariant &reference = QVariant(), QObject *parent = nullptr);

    //! A new item without parent, held by a shared pointer.
    static QSharedPointer<ListItem> create(const QString &baseName, const QVariant &reference);
    //! A new item from the map's "baseName" (as text) and "reference"; absent keys give an empty text and an invalid
    //! value.
    static QSharedPointer<ListItem> create(const QVariantMap &map);

    QString baseName() const { return m_baseName; }
    //! Sets the shown part; emits baseNameChanged() only when it differs.
    void setBaseName(const QString &baseName);

    QVariant reference() const { return m_reference; }
    //! Sets the value; emits referenceChanged() only when it differs as a variant.
    void setReference(const QVariant &reference);

    //! "{baseName: <baseName>, reference: <reference as text>}".
    QString toString() const;

    //! Registers ListItem and OLM_ListItem in the QML module "App" 1.0, on the first call only.
    static void registerClass();

signals:
    void baseNameChanged();
    void referenceChanged();

private:
    QString m_baseName;
    QVariant m_reference;
};

//! The object-list model of list items.
class UTILSLIB_EXPORT OLM_ListItem : public __qobjectsqmllist::QObjectListModelBase<ListItem>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
