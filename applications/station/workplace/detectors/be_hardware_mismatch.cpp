/*
 * Holds the reports in a list whose first entry feeds the current... getters, next to a set of
 * ignored ids. A report passes both the set and the list before it is appended; dismissing takes
 * entries away, and ignoring notes the id first. The data changes before the signals go out, so a
 * binding that reads again gets the new head.
 */
#include <station/workplace/detectors/be_hardware_mismatch.h>

#include <access_management/access_control_manager.h>
#include <utilities/models/q_object_list_model.h>

#include <QQmlEngine>

#include <algorithm>

BeHardwareMismatch::BeHardwareMismatch(QObject *parent)
    : QObject(parent)
{
}

BeHardwareMismatch::~BeHardwareMismatch() = default;

void BeHardwareMismatch::registerClass()
{
    // The initialiser of a static local runs once, even with several threads calling, so later
    // calls skip the registration.
    static const bool registered = [] {
        qmlRegisterUncreatableType<BeHardwareMismatch>(__qobjectsqmllist::QML_MODULE_URI, 1, 0,
            "BeHardwareMismatch", QStringLiteral("The application owns the hardware mismatch queue"));
        return true;
    }();
    Q_UNUSED(registered)
}

QString BeHardwareMismatch::currentSource() const
{
    return m_queue.isEmpty() ? QString() : m_queue.constFirst().source;
}

QString BeHardwareMismatch::currentExpected() const
{
    return m_queue.isEmpty() ? QString() : m_queue.constFirst().expected;
}

QString BeHardwareMismatch::currentDetected() const
{
    return m_queue.isEmpty() ? QString() : m_queue.constFirst().detected;
}

QString BeHardwareMismatch::currentObjectId() const
{
    // A null id in brace form would read as a device to the popup.
    return m_queue.isEmpty() ? QString() : m_queue.constFirst().objectId.toString(QUuid::WithBraces);
}

bool BeHardwareMismatch::followLoggedUser(AccessControlManager *manager)
{
    // Qt::UniqueConnection refuses a second connection to the same manager, so a repeated call
    // returns false while the first connection stays.
    return manager && connect(manager, &AccessControlManager::sigCurrentLoggedUserChanged, this,
                              &BeHardwareMismatch::clearIgnoreList, Qt::UniqueConnection);
}

void BeHardwareMismatch::reportMismatch(const QUuid &objectId, const QString &source, const QString &expected,
                                        const QString &detected)
{
    if (m_ignored.contains(objectId))
        return;
    // The first report of a device stays as it was queued.
    const bool queued = std::any_of(m_queue.cbegin(), m_queue.cend(),
                                    [&objectId](const Event &event) { return event.objectId == objectId; });
    if (queued)
        return;

    // Taken before the append, as only a report entering an empty queue changes the head: a second
    // device raises the count from 1 to 2 and leaves the current texts alone.
    const bool wasEmpty = m_queue.isEmpty();
    m_queue.append(Event { objectId, source, expected, detected });
    Q_EMIT pendingCountChanged();
    if (wasEmpty)
        Q_EMIT currentChanged();
}

void BeHardwareMismatch::dismissCurrent()
{
    if (m_queue.isEmpty())
        return;
    m_queue.removeFirst();
    Q_EMIT pendingCountChanged();
    // Needed after the last entry too: the getters then turn to empty strings.
    Q_EMIT currentChanged();
}

void BeHardwareMismatch::dismissAll()
{
    if (m_queue.isEmpty())
        return;
    m_queue.clear();
    Q_EMIT pendingCountChanged();
    Q_EMIT currentChanged();
}

void BeHardwareMismatch::ignoreCurrentForUser()
{
    if (m_queue.isEmpty())
        return;
    // The id must be read before dismissCurrent() removes the entry that holds it.
    m_ignored.insert(m_queue.constFirst().objectId);
    dismissCurrent();
}

void BeHardwareMismatch::clearIgnoreList()
{
    // Devices dropped earlier do not come back by this; they are queued again at their next
    // report.
    m_ignored.clear();
}
