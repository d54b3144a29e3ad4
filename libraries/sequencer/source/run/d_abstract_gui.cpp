/*
 * Keeps the state of one GUI item in a property map and changes its status in two phases. A
 * prepare method checks whether a command concerns this item and whether the current status
 * permits the move, then stores the target in m_nextStatus; setStatus(_CeGsUseNext) afterwards
 * writes it to the map and emits the signals. The function mode, read from the weakly held
 * sequencer, decides which moves are open: outside Normal mode, finished items may run again and
 * later fall back to their earlier result.
 */
#include <sequencer/run/d_abstract_gui.h>

#include <sequencer/controller/lib_sequencer.h>

#include <utilities/logging/d_utilities_log.h>

#include <QDateTime>
#include <QStringList>

namespace {

const QString c_keyIndex = QStringLiteral("index");
const QString c_keyStatus = QStringLiteral("status");
const QString c_keyPreviousStatus = QStringLiteral("previousStatus");
const QString c_keyType = QStringLiteral("type");
const QString c_keyComment = QStringLiteral("comment");
const QString c_keyId = QStringLiteral("id");
const QString c_keyLabel = QStringLiteral("label");
const QString c_keySerialNumber = QStringLiteral("SERIAL_NUMBER");
const QString c_keyAmendable = QStringLiteral("amendable");
const QString c_keyReworkable = QStringLiteral("reworkable");
const QString c_keyReworkToDo = QStringLiteral("reworkToDo");
const QString c_keyReworkDone = QStringLiteral("reworkDone");
// Sent by updateProperties() in place of a property name, so listeners that filter by name must
// handle it too.
const QString c_bulkChange = QStringLiteral("many");

// Resolves one path part against a map or a list; see getPropertyValue().
QVariant lookUpKey(const QVariant &source, const QString &key, const QVariant &defaultValue)
{
    if (source.canConvert<QVariantMap>()) {
        const QVariantMap map = source.toMap();
        const auto it = map.constFind(key);
        return it == map.constEnd() ? defaultValue : it.value();
    }
    // A list part is a zero-based position written as text. Text that is no integer, or a position
    // outside the list, is logged and gives the default, whereas a missing map key gives it
    // silently.
    if (source.canConvert<QVariantList>()) {
        bool isNumber = false;
        const int position = key.toInt(&isNumber);
        if (!isNumber) {
            D_STATIC_LOG(critical) << "ERROR: key is not a number" << key;
            return defaultValue;
        }
        const QVariantList list = source.toList();
        if (position < 0 || position >= list.size()) {
            D_STATIC_LOG(critical) << "ERROR: out of range" << position << list.size();
            return defaultValue;
        }
        return list.at(position);
    }
    D_STATIC_LOG(critical) << "ERROR: source is not a container" << key;
    return defaultValue;
}

// Resolves the path from the left, one dot at a time: "steps.1.label" takes "steps" from the map,
// position 1 of that list, then "label" from the map found there.
QVariant lookUpPath(const QVariant &source, const QString &path, const QVariant &defaultValue)
{
    const int dot = path.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return lookUpKey(source, path, defaultValue);
    const QVariant intermediate = lookUpKey(source, path.left(dot), source);
    return lookUpPath(intermediate, path.mid(dot + 1), defaultValue);
}

} // namespace

const QString DAbstractGui::C_functionModeNormal = QStringLiteral("Normal");
const QString DAbstractGui::C_typeInputPolling = QStringLiteral("inputPolling");

DAbstractGui::DAbstractGui(
    const QVariantMap &properties, int index, const QSharedPointer<Sequencer> &sequencer, QObject *parent)
    : QObject(parent)
    , m_sequencer(sequencer)
    , m_properties(properties)
{
    // Inserted after the copy, so the caller's position replaces any "index" entry in the incoming
    // map.
    m_properties.insert(c_keyIndex, index);
}

DAbstractGui::~DAbstractGui() = default;

// The getProperty() overloads read top-level keys only. The default covers an absent key; a
// present value that cannot be converted yields an empty, zero or false result instead. The type
// of the default selects the overload, and a bare char literal would pick the bool one, so pass a
// QString.
QString DAbstractGui::getProperty(const QString &propertyName, const QString &defaultValue) const
{
    const auto it = m_properties.constFind(propertyName);
    return it == m_properties.constEnd() ? defaultValue : it.value().toString();
}

int DAbstractGui::getProperty(const QString &propertyName, int defaultValue) const
{
    const auto it = m_properties.constFind(propertyName);
    return it == m_properties.constEnd() ? defaultValue : it.value().toInt();
}

double DAbstractGui::getProperty(const QString &propertyName, double defaultValue) const
{
    const auto it = m_properties.constFind(propertyName);
    return it == m_properties.constEnd() ? defaultValue : it.value().toDouble();
}

bool DAbstractGui::getProperty(const QString &propertyName, bool defaultValue) const
{
    const auto it = m_properties.constFind(propertyName);
    return it == m_properties.constEnd() ? defaultValue : it.value().toBool();
}

QVariant DAbstractGui::getPropertyValue(const QString &propertyName, const QVariant &defaultValue) const
{
    return lookUpPath(QVariant(m_properties), propertyName, defaultValue);
}

bool DAbstractGui::setPropertyValue(const QString &name, const QVariant &value)
{
    // Equal values end here without a signal; the returned flag lets setStatus() and the flag
    // setters emit their own signals only on a change.
    if (m_properties.value(name) == value)
        return false;
    m_properties.insert(name, value);
    emit sigPropertiesChanged(name);
    return true;
}

// Writes straight into the map and signals once for the batch, even if nothing differs. Dedicated
// signals such as amendableChanged or sigStatusChanged are not emitted here.
bool DAbstractGui::updateProperties(const QVariantMap &values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        m_properties.insert(it.key(), it.value());
    emit sigPropertiesChanged(c_bulkChange);
    return true;
}

QString DAbstractGui::getId() const
{
    return getProperty(c_keyId);
}

QString DAbstractGui::getLabel() const
{
    return getProperty(c_keyLabel);
}

QString DAbstractGui::getType() const
{
    return getProperty(c_keyType);
}

QString DAbstractGui::getSerialNumber() const
{
    return getProperty(c_keySerialNumber);
}

int DAbstractGui::getIndex() const
{
    return getProperty(c_keyIndex, -1);
}

bool DAbstractGui::setIndex(int index)
{
    return setPropertyValue(c_keyIndex, index);
}

bool DAbstractGui::setFlag(const QString &key, bool value)
{
    return setPropertyValue(key, value);
}

bool DAbstractGui::isAmendable() const
{
    return getProperty(c_keyAmendable, false);
}

void DAbstractGui::setAmendable(bool amendable)
{
    if (setFlag(c_keyAmendable, amendable))
        emit amendableChanged();
}

bool DAbstractGui::isReworkable() const
{
    return getProperty(c_keyReworkable, false);
}

void DAbstractGui::setReworkable(bool reworkable)
{
    if (setFlag(c_keyReworkable, reworkable))
        emit reworkableChanged();
}

bool DAbstractGui::isReworkToDo() const
{
    return getProperty(c_keyReworkToDo, false);
}

void DAbstractGui::setReworkToDo(bool reworkToDo)
{
    if (setFlag(c_keyReworkToDo, reworkToDo))
        emit reworkToDoChanged();
}

bool DAbstractGui::isReworkDone() const
{
    return getProperty(c_keyReworkDone, false);
}

void DAbstractGui::setReworkDone(bool reworkDone)
{
    if (setFlag(c_keyReworkDone, reworkDone))
        emit reworkDoneChanged();
}

DAbstractGui::EnGuiStatus DAbstractGui::getStatus() const
{
    return static_cast<EnGuiStatus>(getProperty(c_keyStatus, 0));
}

void DAbstractGui::setStatus(int status)
{
    if (status == _CeGsUseNext)
        status = m_nextStatus;
    if (status < 0)
        return;
    if (!setPropertyValue(c_keyStatus, status))
        return;
    // Cleared after a real change, so that a later _CeGsUseNext without a fresh prepare does not
    // repeat the old target.
    m_nextStatus = _CeGsUnset;
    emit sigStatusChanged(static_cast<EnGuiStatus>(status));
}

// Tests a move without performing it; true means the caller may go on to setStatus(_CeGsUseNext).
// Asking for the current status succeeds at once and leaves m_nextStatus alone.
bool DAbstractGui::prepareStatus(const QList<EnGuiStatus> &allowedFrom, EnGuiStatus newStatus)
{
    const EnGuiStatus current = getStatus();
    if (newStatus == current)
        return true;

    // An empty list stands for any status that is not final; refusal here is not logged.
    if (allowedFrom.isEmpty()) {
        if (isFinal(current))
            return false;
        m_nextStatus = newStatus;
        return true;
    }

    for (const EnGuiStatus from : allowedFrom) {
        if (from != current)
            continue;
        // Being listed is enough for a status that is not final. A final one may change only to
        // another final status, unless a special function mode is active or the item is of the
        // input polling type.
        const bool accepted
            = !isFinal(current) || isFinal(newStatus) || isSpecialFunctionMode() || getType() == C_typeInputPolling;
        if (accepted) {
            m_nextStatus = newStatus;
            return true;
        }
    }

    // For example, a waiting item asked to pause logs a move from NotStarted to Paused, refused
    // because not in {Running}.
    D_LOG(critical) << "ERROR: Failure to update status from" << statusToString(current) << "to"
                    << statusToString(newStatus) << "because not in" << statusListToString(allowedFrom);
    return false;
}

// A negative index addresses every item, so -1 works as a broadcast.
bool DAbstractGui::isAddressed(int index) const
{
    return index < 0 || index == getIndex();
}

// Prepares the return to the state before a rerun. A remembered status serves once: its entry is
// reset before the move is tested, so the next call takes the other branch. With nothing
// remembered, a final status is kept and any other goes to waiting.
bool DAbstractGui::prepareFallBack()
{
    const int previous = getProperty(c_keyPreviousStatus, int(_CeGsUnset));
    if (previous != _CeGsUnset) {
        setPropertyValue(c_keyPreviousStatus, int(_CeGsUnset));
        return prepareStatus({}, static_cast<EnGuiStatus>(previous));
    }
    if (isFinal(getStatus()))
        return false;
    return prepareStatus({}, CeGsWaiting);
}

// Must run before the new status is written, since it reads the one about to be replaced. A status
// that is not final leaves an earlier remembered value in place.
void DAbstractGui::rememberFinalStatus()
{
    const EnGuiStatus current = getStatus();
    if (isFinal(current))
        setPropertyValue(c_keyPreviousStatus, int(current));
}

// The addressed item heads for running and the others step back: to waiting in Normal mode, or
// through prepareFallBack() in a special mode or for input polling. With index 2 in a special
// mode, item 2 may run again from CeGsSuccess, while item 1 returns to the result it had before
// its own rerun.
bool DAbstractGui::prepareStart(int index)
{
    const bool special = isSpecialFunctionMode();
    const bool inputPolling = getType() == C_typeInputPolling;
    if (!isAddressed(index)) {
        if (!special && !inputPolling)
            return prepareStatus({}, CeGsWaiting);
        return prepareFallBack();
    }
    if (!special && !inputPolling)
        return prepareStatus({ CeGsWaiting, CeGsFailure, CeGsPaused }, CeGsRunning);
    rememberFinalStatus();
    return prepareStatus({ CeGsWaiting, CeGsFailure, CeGsSuccess, CeGsPaused }, CeGsRunning);
}

bool DAbstractGui::preparePause(int index)
{
    if (!isAddressed(index))
        return prepareStatus({}, CeGsWaiting);
    return prepareStatus({ CeGsRunning }, CeGsPaused);
}

// Normal mode resumes from paused only; a special mode also accepts success and failure,
// remembering the result first. Input polling has no exception here, unlike in prepareStart().
bool DAbstractGui::prepareResume(int index)
{
    const bool special = isSpecialFunctionMode();
    if (!isAddressed(index))
        return special ? prepareFallBack() : prepareStatus({}, CeGsWaiting);
    if (!special)
        return prepareStatus({ CeGsPaused }, CeGsRunning);
    rememberFinalStatus();
    return prepareStatus({ CeGsFailure, CeGsSuccess, CeGsPaused }, CeGsRunning);
}

bool DAbstractGui::prepareStop(int index, bool doneOk)
{
    if (!isAddressed(index))
        return prepareStatus({}, CeGsWaiting);
    const EnGuiStatus target = doneOk ? CeGsSuccess : CeGsFailure;
    if (!isSpecialFunctionMode())
        return prepareStatus({ CeGsRunning, CeGsPaused }, target);
    return prepareStatus({ CeGsRunning, CeGsPaused, CeGsSuccess, CeGsFailure }, target);
}

bool DAbstractGui::prepareSkip(int index, const QString &comment)
{
    if (!isAddressed(index))
        return prepareStatus({}, CeGsWaiting);
    // Stored before the move is tested, so the comment stays even if the move is refused. A
    // skipped item ends as a failure.
    setPropertyValue(c_keyComment, comment);
    return prepareStatus({ CeGsRunning, CeGsPaused }, CeGsFailure);
}

// An item that is not addressed reports true without preparing anything. Past that check, an index
// other than the item's own must be negative, so the second test catches the broadcast: Normal
// mode sends it to waiting, while an exact index or a special mode leads to the fallback.
bool DAbstractGui::prepareLeave(int index)
{
    if (!isAddressed(index))
        return true;
    if (!isSpecialFunctionMode() && index != getIndex())
        return prepareStatus({}, CeGsWaiting);
    return prepareFallBack();
}

bool DAbstractGui::prepareReset()
{
    return prepareStatus({}, CeGsWaiting);
}

QSharedPointer<Sequencer> DAbstractGui::sequencer() const
{
    return m_sequencer.toStrongRef();
}

QString DAbstractGui::sequencerFunctionMode() const
{
    const QSharedPointer<Sequencer> owner = sequencer();
    // The weak reference may yield null once the sequencer is gone; the item then follows the
    // stricter rules of Normal mode.
    return owner ? owner->functionMode() : C_functionModeNormal;
}

bool DAbstractGui::isSpecialFunctionMode() const
{
    return sequencerFunctionMode() != C_functionModeNormal;
}

QVariantMap DAbstractGui::mergeSequencerComment(const QVariantMap &data) const
{
    const QSharedPointer<Sequencer> owner = sequencer();
    if (!owner)
        return data;
    QVariantMap merged = data;
    const QVariantMap comment = owner->commentData();
    for (auto it = comment.constBegin(); it != comment.constEnd(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

QString DAbstractGui::statusToString(int status)
{
    switch (status) {
    case _CeGsUnset:
        return QStringLiteral("Unset");
    case _CeGsUseNext:
        return QStringLiteral("UseNext");
    case _CeGsSpecial:
        return QStringLiteral("Special");
    case CeGsWaiting:
        return QStringLiteral("NotStarted");
    case CeGsRunning:
        return QStringLiteral("Running");
    case CeGsPaused:
        return QStringLiteral("Paused");
    case CeGsStopped:
        return QStringLiteral("Stopped");
    case CeGsSuccess:
        return QStringLiteral("Success");
    case CeGsFailure:
        return QStringLiteral("Failure");
    default:
        return QStringLiteral("Undefined");
    }
}

QString DAbstractGui::statusListToString(const QList<EnGuiStatus> &statuses)
{
    if (statuses.isEmpty())
        return QStringLiteral("{*}");
    QStringList texts;
    texts.reserve(statuses.size());
    for (const EnGuiStatus status : statuses)
        texts.append(statusToString(status));
    return QLatin1Char('{') + texts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QVariantMap makeCommentData(const QString &comment, const QString &origin)
{
    // Without comment and origin no date is written either, so merging the result adds nothing. If
    // one of them is given, all three keys are present.
    if (comment.isEmpty() && origin.isEmpty())
        return QVariantMap();
    return QVariantMap { { QStringLiteral("comment"), comment },
        { QStringLiteral("commentDate"), QDateTime::currentDateTime() }, { QStringLiteral("commentOrigin"), origin } };
}
