#pragma once

#include <utilities/models/q_object_list_model.h>

#include <QObject>
#include <QString>
#include <QStringList>

/*!
 * One choice of a selector that a QML back-end offers: a key, a display
 * name, an icon glyph name, a tooltip (the name unless given), the
 * file-name filters that belong to the choice and an enabled flag (true
 * at start).
 *
 * The items of a selector sit in an OLM_DSelectorItemDefinition and are
 * wired to one selection signal of their back-end by
 * connectSelectSignalOfSelectorModel(): selectThis() on an enabled item
 * broadcasts its key through that signal, and every item then reads as
 * \c selected exactly when its own key is the one broadcast. No item is
 * selected before the first broadcast, not even one with the key -1.
 *
 * Items live on the main thread, without a Qt parent, shared by their
 * list; QML reaches them only as rows of the list.
 */
class DSelectorItemDefinition : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int key READ key WRITE setKey NOTIFY sigKeyChanged)
    //! Whether the last key broadcast is this item's key.
    Q_PROPERTY(bool selected READ selected NOTIFY sigSelectedChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY sigNameChanged)
    //! A glyph name of the icon font.
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY sigIconChanged)
    Q_PROPERTY(QString tooltip READ tooltip WRITE setTooltip NOTIFY sigTooltipChanged)
    //! Wildcard patterns of the files that the choice accepts.
    Q_PROPERTY(QStringList filter READ filter WRITE setFilter NOTIFY sigFilterChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY sigEnabledChanged)

public:
    DSelectorItemDefinition();
    DSelectorItemDefinition(int key, const QString &name);
    DSelectorItemDefinition(int key, const QString &name, const QString &icon);
    DSelectorItemDefinition(int key, const QString &name, const QStringList &filter);
    DSelectorItemDefinition(int key, const QString &name, const QString &icon, const QStringList &filter);
    DSelectorItemDefinition(
        int key, const QString &name, const QString &icon, const QString &tooltip, const QStringList &filter);
    ~DSelectorItemDefinition() override;

    //! Registers the list type ListModel_DSelectorItemDefinition in the QML module App 1.0, once per process.
    static void registerClass();

    int key() const { return m_key; }
    bool selected() const { return m_selectedKey == m_key; }
    QString name() const { return m_name; }
    QString icon() const { return m_icon; }
    QString tooltip() const { return m_tooltip; }
    QStringList filter() const { return m_filter; }
    bool enabled() const { return m_enabled; }

    //! Changes the key; \c selected may change with it, unsignalled until the next broadcast.
    void setKey(int key);
    void setName(const QString &name);
    void setIcon(const QString &icon);
    void setTooltip(const QString &tooltip);
    //! The same patterns in another order are a change.
    void setFilter(const QStringList &filter);
    void setEnabled(bool enabled);

Q_SIGNALS:
    void sigKeyChanged();
    void sigSelectedChanged();
    void sigNameChanged();
    void sigIconChanged();
    void sigTooltipChanged();
    void sigFilterChanged();
    void sigEnabledChanged();
    //! An operator chose the item.
    void sigItemSelected(int key);

public Q_SLOTS:
    //! Broadcasts the key when the item is enabled; a disabled item does nothing.
    void selectThis();
    //! Takes the key broadcast; a new key is signalled even when \c selected keeps its value.
    void selectionChanged(int selectedKey);

private:
    int m_key = -1;
    // -2, not -1: an item with the default key starts unselected.
    int m_selectedKey = -2;
    QString m_name;
    QString m_icon;
    QString m_tooltip;
    QStringList m_filter;
    bool m_enabled = true;
};

//! The choices of one selector, as QML lists them.
class OLM_DSelectorItemDefinition : public __qobjectsqmllist::QObjectListModelBase<DSelectorItemDefinition>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

/*!
 * Wires every item of \a model to \a selectionSignal of \a receiver, a
 * signal taking the key: an item's choice is relayed by that signal, and
 * that signal reaches every item's selectionChanged(). Both connections are
 * queued, so a choice reaches the receiver one event-loop turn later and
 * the items one more turn later, and unique, so wiring a model twice adds
 * nothing. Items added afterwards are not wired.
 *
 * True only when every row held an item and every connection was made.
 * A null model or receiver, a row that holds no item (it is skipped) or a
 * connection that is in place already gives false: a second wiring tells
 * that it wired nothing new. An empty model gives true.
 */
template<class Receiver>
bool connectSelectSignalOfSelectorModel(
    OLM_DSelectorItemDefinition *model, Receiver *receiver, void (Receiver::*selectionSignal)(int))
{
    if (!model)
        return false;
    if (model->m_items.isEmpty())
        return true;
    // Without a receiver no connection can be made.
    if (!receiver || !selectionSignal)
        return false;
    const auto type = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);
    bool result = true;
    for (const QSharedPointer<DSelectorItemDefinition> &item : qAsConst(model->m_items)) {
        if (!item) {
            result = false;
            continue;
        }
        // Both are tried, so that a half-wired item gets its other half.
        const bool relayed = QObject::connect(
            item.data(), &DSelectorItemDefinition::sigItemSelected, receiver, selectionSignal, type);
        const bool broadcast = QObject::connect(
            receiver, selectionSignal, item.data(), &DSelectorItemDefinition::selectionChanged, type);
        if (!relayed || !broadcast)
            result = false;
    }
    return result;
}
