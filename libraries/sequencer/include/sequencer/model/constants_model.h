#pragma once

#include <sequencer/sequencerlib_global.h>

#include <QAbstractListModel>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVector>

/*!
 * One named constant of a sequence. Predefined constants ("nonEditable")
 * name values that the running sequence supplies; user-defined ones
 * ("editable") are saved with the sequence. The uid, made at construction
 * and kept by copies, identifies the entry while the sequence is open; it
 * is never saved.
 */
struct SEQUENCERLIB_EXPORT ConstantEntry
{
    ConstantEntry(const QString &name, const QVariant &value, const QString &type);

    QString type;
    QString name;
    QString uid;
    QVariant value;

    static const QString c_editable;
    static const QString c_nonEditable;
};

/*!
 * The constants of a sequence as a list model: the editable constants
 * first, in the order they were added, then the predefined ones.
 *
 * Names are not checked here: the editor tests a name before adding it,
 * and of two editable constants with one name only the later one is
 * saved.
 */
class SEQUENCERLIB_EXPORT ConstantsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        UidRole = Qt::UserRole + 1,
        NameRole,
        TypeRole,
        ValueRole,
    };
    Q_ENUM(Roles)

    explicit ConstantsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    static QVariant data(const ConstantEntry &entry, Roles role);
    QHash<int, QByteArray> roleNames() const override;
    //! Sets the name (NameRole) or the value (ValueRole), as texts.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    //! {"type", "name", "uid", "value"} of the row, or an invalid variant outside the rows.
    Q_INVOKABLE QVariant getItem(int row) const;

    //! Inserts a copy: editable entries after the last leading editable one, others at the end.
    void appendConstant(const ConstantEntry &entry);
    //! Renames and revalues every entry of \a uid.
    void editConstant(const QString &uid, const QString &name, const QString &value);
    //! Removes every entry of \a uid.
    void deleteConstant(const QString &uid);
    //! Whether no entry, editable or not, has exactly this name.
    bool isThisNameAvailable(const QString &name) const;
    void clearItems();

    //! The editable constants as {name: value text}, for the sequence file.
    QJsonObject toJson() const;

Q_SIGNALS:
    void sigModelChanged();

private:
    QVector<ConstantEntry> m_entries;
};
