#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

/*!
 * The selection of one storage maintenance operation (backup, restore or
 * deletion): its title, its button text, an optional date filter label,
 * and the folder kinds it offers, each selected or not and shown or hidden.
 *
 * The storage page shows one column per model (QML type
 * "DMaintenanceOperationModel" of "App" 1.0, made only by the storage
 * back-end); the back-end reads the selected kinds when the operation
 * starts. A hidden item still counts when it is selected: hiding only
 * keeps the user from changing it.
 *
 * GUI thread only.
 */
class DMaintenanceOperationModel : public QObject
{
    Q_OBJECT

    Q_PROPERTY(int index READ index CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString btText READ btText CONSTANT)
    //! One map per item, in list order: {"value", "name", "selected", "hidden"}.
    Q_PROPERTY(QVariantList model READ model NOTIFY modelChanged)
    //! The names of the selected items, in list order.
    Q_PROPERTY(QStringList chosen READ getChosenNames NOTIFY modelChanged)
    Q_PROPERTY(bool hasSelected READ hasSelected NOTIFY modelChanged)
    Q_PROPERTY(bool filterAvailable READ filterAvailable NOTIFY filterChanged)
    Q_PROPERTY(QString filterName READ filterName NOTIFY filterChanged)

    Q_PROPERTY(QString C_ModelKeyValue READ modelKeyValue CONSTANT)
    Q_PROPERTY(QString C_ModelKeyName READ modelKeyName CONSTANT)
    Q_PROPERTY(QString C_ModelKeySelected READ modelKeySelected CONSTANT)
    Q_PROPERTY(QString C_ModelKeyHidden READ modelKeyHidden CONSTANT)

public:
    //! The storage folder kinds, in the order the storage page lists them.
    enum EnFolderType {
        CeFtConfiguration = 0,
        CeFtSequences = 1,
        CeFtPdfResults = 2,
        CeFtDatabaseResults = 3,
        CeFtMedia = 4,
        CeFtStartScripts = 5,
        CeFtToolsBackups = 6,
        CeFtLogs = 7,
        _CeFtNbr = 8,
    };
    Q_ENUM(EnFolderType)

    //! One offered folder kind.
    struct stModelItem
    {
        EnFolderType type = CeFtConfiguration;
        QString name;
        bool selected = false;
        bool hidden = false;
    };

    //! Keys of the item maps of model().
    static const QString C_ModelKeyValue;
    static const QString C_ModelKeyName;
    static const QString C_ModelKeySelected;
    static const QString C_ModelKeyHidden;

    //! \a operationIndex is the storage back-end's operation kind.
    DMaintenanceOperationModel(int operationIndex, const QString &title, const QString &buttonText,
        QObject *parent = nullptr);

    //! Registers the uncreatable type "DMaintenanceOperationModel" in "App" 1.0, once per process.
    static void registerMe();

    int index() const { return m_index; }
    QString title() const { return m_title; }
    QString btText() const { return m_buttonText; }
    QVariantList model() const;
    //! Whether at least one item is selected, hidden items included.
    bool hasSelected() const;
    bool filterAvailable() const { return m_filterAvailable; }
    QString filterName() const { return m_filterName; }
    const QList<stModelItem> &items() const { return m_items; }

    //! Appends an item; emits modelChanged().
    void addItem(EnFolderType type, const QString &name, bool selected, bool hidden);
    //! Sets the filter label; the filter is offered exactly when \a name is not empty. Emits filterChanged().
    void addFilter(const QString &name);

    //! The kinds of the selected items, in list order, hidden items included.
    QList<EnFolderType> getChosenTypes() const;
    //! The names of the selected items, in list order, hidden items included.
    QStringList getChosenNames() const;

public Q_SLOTS:
    //! Inverts the selection of the item \a itemIndex (hidden or not); nothing for an index out of range.
    void clickOnItem(int itemIndex);

Q_SIGNALS:
    void modelChanged();
    void filterChanged();
    //! The storage back-end's outcome of the operation, repeated for the page.
    void operationDone(int modelIndex, bool doneOk, QString returnMessage);

private:
    QString modelKeyValue() const { return C_ModelKeyValue; }
    QString modelKeyName() const { return C_ModelKeyName; }
    QString modelKeySelected() const { return C_ModelKeySelected; }
    QString modelKeyHidden() const { return C_ModelKeyHidden; }

    const int m_index;
    const QString m_title;
    const QString m_buttonText;
    QList<stModelItem> m_items;
    bool m_filterAvailable = false;
    QString m_filterName;
};
