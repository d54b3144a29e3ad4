/*
 * Models one action of a node, with its label, permissions and free optional data, and the list
 * model that holds such actions. Media and instructions are not stored in the action: they live in
 * a DMediaData under the action's id, and the action looks them up there. create() builds an
 * action from a map, toJson() writes it back under the same keys, and duplicate() makes a copy
 * with a new id. The step type decides between the plain class and the tightening class.
 */
#include <sequencer/model/action_data.h>
#include <sequencer/model/tightening_action_data.h>

#include <sequencer/media/d_gui_media.h>
#include <sequencer/media/d_media_data.h>

#include <QJSValue>
#include <QQmlEngine>
#include <QUuid>

#include <algorithm>

namespace {

const QString c_idKey = QStringLiteral("id");
const QString c_labelKey = QStringLiteral("label");
const QString c_canDeleteKey = QStringLiteral("canDelete");
const QString c_canDuplicateKey = QStringLiteral("canDuplicate");
const QString c_mediaKey = QStringLiteral("media");
const QString c_instructionsKey = QStringLiteral("instructions");

QString newActionId()
{
    return QUuid::createUuid().toString(QUuid::WithBraces);
}

//! The 8 characters that tell actions apart in object names and logs.
QString shortId(const QString &id)
{
    // fromString() also reads a uuid without braces, hence the separate test for the brace:
    // "{1a2b3c4d-..." gives "1a2b3c4d" and does not lose a place to the brace.
    const QUuid uuid = QUuid::fromString(id);
    if (!uuid.isNull() && id.startsWith(QLatin1Char('{')))
        return id.mid(1, 8);
    return id.left(8);
}

} // namespace

ActionData::ActionData(const QString &id, const QString &label, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_label(label)
{
    setObjectName(QStringLiteral("Action-") + shortId(id));
}

ActionData::~ActionData()
{
    // The media entry goes with the action. Since it is found by id, an action that replaces this
    // one under the same id must be created after this one has been destroyed.
    if (m_mediaData)
        m_mediaData->removeAction(m_id);
}

bool ActionData::isTighteningStepType(const QString &stepType)
{
    return stepType == QLatin1String("externalTightening") || stepType == QLatin1String("tightening")
        || stepType == QLatin1String("vision");
}

QSharedPointer<ActionData> ActionData::make(bool tightening, const QString &id, const QString &label)
{
    QSharedPointer<ActionData> action = tightening
        ? QSharedPointer<ActionData>(new TighteningActionData(id, label))
        : QSharedPointer<ActionData>::create(id, label);
    // QML reads actions through the node's list, which owns them.
    QQmlEngine::setObjectOwnership(action.data(), QQmlEngine::CppOwnership);
    return action;
}

bool ActionData::isTighteningAction() const
{
    // Asks the real class of the object, not a step type, so duplicate() can rebuild the same
    // class without knowing the step.
    return qobject_cast<const TighteningActionData *>(this) != nullptr;
}

QSharedPointer<ActionData> ActionData::create(const QVariantMap &parameters, DMediaData *mediaData,
                                              const QString &stepType)
{
    QString id = parameters.value(c_idKey).toString();
    if (id.isEmpty())
        id = newActionId();

    QSharedPointer<ActionData> action
        = make(isTighteningStepType(stepType), id, parameters.value(c_labelKey).toString());
    action->m_canDelete = parameters.value(c_canDeleteKey, true).toBool();
    // An action that may not be deleted may not be multiplied either, unless it says so.
    action->m_canDuplicate = parameters.value(c_canDuplicateKey, action->m_canDelete).toBool();

    if (mediaData) {
        action->m_mediaData = mediaData;
        // The id is passed on its own because the map may not contain it when it was generated
        // above. The whole map goes along, since the media keys are kept out of the optional data
        // below.
        mediaData->addAction(id, parameters);
    }

    // These keys have a place of their own. As optional data they would be held twice, and
    // toJson() would write the optional copy over the label or the permissions.
    static const QStringList coreKeys
        = { c_idKey, c_labelKey, c_canDeleteKey, c_canDuplicateKey, c_instructionsKey, c_mediaKey };
    for (auto entry = parameters.cbegin(); entry != parameters.cend(); ++entry) {
        if (entry.value().isValid() && !coreKeys.contains(entry.key()))
            action->setData(entry.key(), entry.value());
    }
    return action;
}

QSharedPointer<ActionData> ActionData::duplicate(const QString &label) const
{
    QSharedPointer<ActionData> copy = make(isTighteningAction(), newActionId(), label);
    // Assigned without signals, as nobody can be connected to the new copy yet.
    copy->m_optionalData = m_optionalData;
    if (m_mediaData) {
        copy->m_mediaData = m_mediaData;
        // The copied media goes into the same DMediaData under the new id. A copy meant for
        // another node is therefore still tied to the media data of its source, which
        // NodeInfo::copyNode() has to resolve.
        m_mediaData->duplicateAction(m_id, copy->m_id);
    }
    return copy;
}

QVariantMap ActionData::getDefaultNewAction(const QString &label, const QString &stepType,
                                            bool hasCameraPositionning)
{
    if (isTighteningStepType(stepType))
        return TighteningActionData::getDefaultNewAction(label, hasCameraPositionning);
    // The label is enough for a plain action: create() adds the id and the default permissions.
    return { { c_labelKey, label } };
}

DMediaData *ActionData::mediaData() const
{
    return m_mediaData.data();
}

void ActionData::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    Q_EMIT sigLabelChanged();
}

void ActionData::setCanDelete(bool canDelete)
{
    if (canDelete == m_canDelete)
        return;
    m_canDelete = canDelete;
    Q_EMIT sigCanDeleteChanged();
}

void ActionData::setCanDuplicate(bool canDuplicate)
{
    if (canDuplicate == m_canDuplicate)
        return;
    m_canDuplicate = canDuplicate;
    Q_EMIT sigCanDuplicateChanged();
}

DGuiMedia *ActionData::getInstructions() const
{
    // A raw pointer for QML, looked up anew on each call. It is null without media data, and the
    // media data, not the action, decides how long the item lives.
    return m_mediaData ? m_mediaData->getActionInstructions(m_id).data() : nullptr;
}

DGuiMedia *ActionData::getMedia() const
{
    return m_mediaData ? m_mediaData->getActionMedia(m_id).data() : nullptr;
}

QJsonObject ActionData::toJson() const
{
    QJsonObject object {
        { c_idKey, m_id },
        { c_labelKey, m_label },
        { c_canDeleteKey, m_canDelete },
        { c_canDuplicateKey, m_canDuplicate },
    };
    // Invalid values can be stored through setData() but are left out here. Media and instructions
    // follow last and are omitted when null or not valid.
    for (auto entry = m_optionalData.cbegin(); entry != m_optionalData.cend(); ++entry) {
        if (entry.value().isValid())
            object.insert(entry.key(), QJsonValue::fromVariant(entry.value()));
    }
    if (m_mediaData) {
        const auto insertValid = [&object](const QString &key, const QSharedPointer<DGuiMedia> &item) {
            if (item && item->isValidMedia())
                object.insert(key, item->toJson());
        };
        insertValid(c_mediaKey, m_mediaData->getActionMedia(m_id));
        insertValid(c_instructionsKey, m_mediaData->getActionInstructions(m_id));
    }
    return object;
}

void ActionData::setData(QString key, QVariant value)
{
    // Script arrays and objects from QML are kept as plain lists and maps.
    if (value.userType() == qMetaTypeId<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    m_optionalData.insert(key, value);
    // Emitted on each call, even for an equal value, with the key so that listeners can tell which
    // entry to read again.
    Q_EMIT sigOptionalDataChanged(key);
}

void ActionData::removeData(QString key)
{
    if (m_optionalData.remove(key) > 0)
        Q_EMIT sigOptionalDataChanged(key);
}

void OLM_ActionData::moveItem(int from, int to)
{
    const int count = m_items.size();
    // Equal rows have to leave here: beginMoveRows() refuses a move onto itself, and endMoveRows()
    // must not follow a refused begin.
    if (from == to || from < 0 || from >= count || to < 0 || to >= count)
        return;
    // Qt names the destination of a downward move by the row it goes before.
    beginMoveRows(__qobjectsqmllist::ROOT_MODEL_INDEX, from, from, __qobjectsqmllist::ROOT_MODEL_INDEX,
                  to > from ? to + 1 : to);
    m_items.move(from, to);
    endMoveRows();
    emitChanged();
}

// Changes the order without a model reset, so that selections and other persistent indexes stay on
// their action. With A and B swapped, an index on A moves from row 0 to row 1.
void OLM_ActionData::reorderItems(const QList<QSharedPointer<ActionData>> &items)
{
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QList<ActionData *> itemsBefore;
    itemsBefore.reserve(before.size());
    // The actions behind the persistent indexes must be noted before m_items is replaced, because
    // the old rows mean nothing afterwards.
    for (const QModelIndex &index : before)
        itemsBefore.append(m_items.value(index.row()).data());
    m_items = items;
    QModelIndexList after;
    after.reserve(before.size());
    for (ActionData *item : qAsConst(itemsBefore)) {
        const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                        [item](const QSharedPointer<ActionData> &held) { return held.data() == item; });
        // An action that is no longer in the list gets an invalid index.
        after.append(found == m_items.cend() ? QModelIndex() : index(int(found - m_items.cbegin())));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
    emitChanged();
}
