#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVariantMap>
#include <QVector>

/*!
 * The list of the station's system variables: one row per variable with its
 * name and category, and the values of those that keep one.
 *
 * Roles: "name" (257), "value" (258; invalid for a variable without a kept
 * value, such as the date) and "category" (259, a number of
 * DSystemVariables::Category). Filled and updated by DSystemVariables.
 */
class SystemVariablesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        NameRole = Qt::UserRole + 1,
        ValueRole,
        CategoryRole,
    };

    explicit SystemVariablesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    //! The row's "name", "value" and "category"; an empty map for a row out of range.
    Q_INVOKABLE QVariantMap getItem(int row) const;

    //! Appends a variable \a name of \a category, without a value.
    void appendVariable(const QString &name, int category);
    //! Replaces every kept value by \a values (name to value); rows whose name is missing show none.
    void setValues(const QVariantMap &values);
    QVariantMap values() const { return m_values; }

private:
    struct Variable
    {
        QString name;
        int category;
    };

    QVector<Variable> m_variables;
    QVariantMap m_values;
};
