/*
 * Ties one action's properties to its step and to the media data. The factory method links the
 * step's command signals to the cmd slots and routes changes back to the step, so an action
 * receives commands meant for its siblings too and works out from the index whether it is the
 * target or must step back. Most slots let a prepare method of DAbstractGui check the move, then
 * update media data or info text where needed, and apply the prepared status last.
 */
#include <sequencer/run/d_gui_action.h>

#include <sequencer/run/d_gui_step.h>
#include <sequencer/media/d_media_data.h>

#include <utilities/logging/d_utilities_log.h>

namespace {

const QString c_keyLabel = QStringLiteral("label");
const QString c_keyInfo = QStringLiteral("info");
const QString c_keyInstructions = QStringLiteral("instructions");
const QString c_keyColor = QStringLiteral("color");
const QString c_keyX = QStringLiteral("x");
const QString c_keyY = QStringLiteral("y");
const QString c_keySize = QStringLiteral("size");

//! Adds \a bit to \a errorCode when \a connection was not made.
void checkConnection(const QMetaObject::Connection &connection, int bit, int &errorCode)
{
    if (!connection)
        errorCode |= bit;
}

} // namespace

DGuiAction::DGuiAction(const QVariantMap &action, int index, const QSharedPointer<Sequencer> &sequencer,
                       QObject *parent)
    : DAbstractGui(action, index, sequencer, parent)
{
    setObjectName(QStringLiteral("GuiAction-") + action.value(c_keyLabel).toString());
    // Two links turn a property write into sigActionChanged: the base signal is forwarded as
    // sigMyPropertiesChanged, whose slot emits it with index and id. The index stored by the base
    // constructor precedes these links and is not announced.
    connect(this, &DAbstractGui::sigPropertiesChanged, this, &DGuiAction::sigMyPropertiesChanged);
    connect(this, &DGuiAction::sigMyPropertiesChanged, this, &DGuiAction::sltPropertiesChanged);
}

DGuiAction::~DGuiAction() = default;

// Returns a null pointer unless every connection succeeds. The object gets no QObject parent
// because the shared pointer owns it; a parent would be a second owner that also deletes it.
QSharedPointer<DGuiAction> DGuiAction::create(const QVariantMap &action, int index,
                                              const QSharedPointer<Sequencer> &sequencer, DGuiStep *step)
{
    auto *newAction = new DGuiAction(action, index, sequencer);
    if (!step) {
        D_STATIC_LOG(critical) << "ERROR: No parent defined to make connections with DGuiAction" << newAction;
        delete newAction;
        return {};
    }

    // With Qt::UniqueConnection, connect() also fails on an existing duplicate. Failure codes are
    // combined by OR, so the hexadecimal value in the log can report several failed links at once.
    const auto unique = Qt::UniqueConnection;
    int errorCode = 0;
    checkConnection(connect(newAction, &DGuiAction::sigActionChanged, step, &DGuiStep::sigCurrentActionChanged,
                            unique),
                    CeCnxActionChanged, errorCode);
    // A status change thus reaches the step twice: first through the property signal and
    // sigActionChanged, then through this link.
    checkConnection(connect(newAction, &DAbstractGui::sigStatusChanged, step, &DGuiStep::sigCurrentActionChanged,
                            unique),
                    CeCnxStatusChanged, errorCode);
    checkConnection(connect(step, &DGuiStep::sigStartAction, newAction, &DGuiAction::cmdStartAction, unique),
                    CeCnxStartAction, errorCode);
    checkConnection(connect(step, &DGuiStep::sigStopAction, newAction, &DGuiAction::cmdStopAction, unique),
                    CeCnxStopAction, errorCode);
    checkConnection(connect(step, &DGuiStep::sigPauseAction, newAction, &DGuiAction::cmdPauseAction, unique),
                    CeCnxPauseAction, errorCode);
    checkConnection(connect(step, &DGuiStep::sigResumeAction, newAction, &DGuiAction::cmdResumeAction, unique),
                    CeCnxResumeAction, errorCode);
    checkConnection(connect(step, &DGuiStep::sigLeaveAction, newAction, &DGuiAction::cmdLeaveAction, unique),
                    CeCnxLeaveAction, errorCode);
    checkConnection(connect(step, &DGuiStep::sigSkipAction, newAction, &DGuiAction::cmdSkipAction, unique),
                    CeCnxSkipAction, errorCode);
    checkConnection(connect(step, &DGuiStep::sigForceLeaveAction, newAction, &DGuiAction::cmdForceLeaveAction,
                            unique),
                    CeCnxForceLeaveAction, errorCode);
    checkConnection(connect(step, &DGuiStep::sigUpdateActionInfo, newAction, &DGuiAction::cmdUpdateActionInfo,
                            unique),
                    CeCnxUpdateActionInfo, errorCode);

    if (errorCode != 0) {
        D_STATIC_LOG(critical) << "ERROR: Failure to connect DGuiAction object" << newAction << "to DGuiStep" << step
                               << ", errorCode =" << qPrintable(QString::number(errorCode, 16));
        delete newAction;
        return {};
    }

    // Done after the wiring, so the step already hears the resulting sigActionChanged. If the step
    // has no media data, nothing is emitted.
    newAction->setMediaData(step->mediaData());
    return QSharedPointer<DGuiAction>(newAction);
}

QString DGuiAction::getName() const
{
    return getProperty(c_keyLabel);
}

QString DGuiAction::getDisplayInfo() const
{
    return getProperty(c_keyInfo);
}

QString DGuiAction::getInstructions() const
{
    return getProperty(c_keyInstructions);
}

QString DGuiAction::getColor() const
{
    return getProperty(c_keyColor);
}

double DGuiAction::getX() const
{
    // The 0.0 selects the double overload; a plain 0 would select the int one and lose the
    // fraction.
    return getProperty(c_keyX, 0.0);
}

double DGuiAction::getY() const
{
    return getProperty(c_keyY, 0.0);
}

double DGuiAction::getSize() const
{
    return getProperty(c_keySize, 0.0);
}

bool DGuiAction::isUpdated() const
{
    return true;
}

QPointer<DMediaData> DGuiAction::mediaData() const
{
    return m_mediaData;
}

void DGuiAction::setMediaData(QPointer<DMediaData> mediaData)
{
    // QPointer compares the objects it still holds, so a deleted one counts as null here.
    if (m_mediaData.data() == mediaData.data())
        return;
    m_mediaData = mediaData;
    // Media data is not part of the property map, so no property signal announces the change.
    emit sigActionChanged(getIndex(), getId());
}

// Stricter than isAddressed(): -1 does not match an item at position 0 or above, so a broadcast
// can change statuses without touching media data or info text.
bool DGuiAction::isCommandTarget(int index) const
{
    return index == getIndex();
}

void DGuiAction::cmdStartAction(int index)
{
    if (!prepareStart(index))
        return;
    // Comes before setStatus(), so the media data has been told by the time sigStatusChanged goes
    // out.
    if (isCommandTarget(index) && m_mediaData)
        m_mediaData->updateCurrentAction(getId());
    setStatus(_CeGsUseNext);
}

void DGuiAction::cmdStopAction(int index, bool doneOk, bool forceStatus, const QString &displayInfo)
{
    if (!forceStatus && !prepareStop(index, doneOk))
        return;
    if (isCommandTarget(index)) {
        if (m_mediaData)
            m_mediaData->updateCurrentAction(QString());
        // An empty text keeps the old one. A new text is written before the status, so status
        // listeners already read it.
        if (!displayInfo.isEmpty()) {
            setPropertyValue(c_keyInfo, displayInfo);
            emit sigActionUpdated();
        }
    }
    setStatus(_CeGsUseNext);
}

void DGuiAction::cmdUpdateActionInfo(int index, const QString &displayInfo)
{
    if (!isCommandTarget(index) || displayInfo.isEmpty())
        return;
    setPropertyValue(c_keyInfo, displayInfo);
    emit sigActionUpdated();
}

void DGuiAction::cmdPauseAction(int index)
{
    if (preparePause(index))
        setStatus(_CeGsUseNext);
}

void DGuiAction::cmdResumeAction(int index)
{
    if (prepareResume(index))
        setStatus(_CeGsUseNext);
}

void DGuiAction::cmdLeaveAction()
{
    // The -1 addresses every action: unfinished ones go to waiting in Normal mode, or to a
    // remembered result, if there is one, in a special mode.
    if (prepareLeave(-1))
        setStatus(_CeGsUseNext);
}

void DGuiAction::cmdForceLeaveAction(int index)
{
    if (prepareLeave(index))
        setStatus(_CeGsUseNext);
}

void DGuiAction::cmdSkipAction(int index, const QString &comment)
{
    if (prepareSkip(index, comment))
        setStatus(_CeGsUseNext);
}

void DGuiAction::sltPropertiesChanged(QString propertyName)
{
    // The name is ignored, so a bulk update is announced just like a single write.
    Q_UNUSED(propertyName)
    emit sigActionChanged(getIndex(), getId());
}
