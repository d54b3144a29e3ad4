/*
 * Turns screen changes into signals from two sources, the application's notifications and a
 * periodic count, which share the last known number of screens, m_screenCount. An added or removed
 * screen updates that number before its signals go out, so that the next check finds no difference
 * and does not tell the same change twice.
 */
#include <station/common/system/monitor_manager.h>

#include <utilities/logging/d_utilities_log.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int c_defaultCheckIntervalMs = 1000;

int guiScreenCount()
{
    return QGuiApplication::screens().size();
}

} // namespace

MonitorManager::MonitorManager(QObject *parent)
    : QObject(parent)
    , m_counter(guiScreenCount)
{
    // Under a plain QCoreApplication the cast yields null and nothing is connected; the timer
    // starts all the same.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::screenAdded, this, &MonitorManager::onScreenAdded);
        connect(application, &QGuiApplication::screenRemoved, this, &MonitorManager::onScreenRemoved);
        connect(application, &QGuiApplication::primaryScreenChanged, this, &MonitorManager::onPrimaryScreenChanged);
    }

    m_checkTimer = new QTimer(this);
    m_checkTimer->setObjectName(QStringLiteral("screenCheckTimer"));
    connect(m_checkTimer, &QTimer::timeout, this, &MonitorManager::checkScreens);
    m_checkTimer->start(c_defaultCheckIntervalMs);

    // Taken without a signal: the screens present now are what the first check compares with.
    m_screenCount = countScreens();
}

MonitorManager::~MonitorManager() = default;

void MonitorManager::setScreenCounter(const ScreenCounter &counter)
{
    // m_counter must stay callable, since calling an empty std::function throws
    // std::bad_function_call.
    m_counter = counter ? counter : ScreenCounter(guiScreenCount);
}

void MonitorManager::setCheckInterval(int milliseconds)
{
    m_checkTimer->setInterval(milliseconds);
}

int MonitorManager::checkInterval() const
{
    return m_checkTimer->interval();
}

void MonitorManager::onScreenAdded(QScreen *screen)
{
    if (!screen) {
        D_LOG(debug) << "Warning: Null screen in onScreenAdded";
        return;
    }
    m_screenCount = countScreens();
    Q_EMIT screenConfigurationChanged();
}

void MonitorManager::onScreenRemoved(QScreen *screen)
{
    if (!screen) {
        D_LOG(debug) << "Warning: Null screen in onScreenRemoved";
        return;
    }
    m_screenCount = countScreens();
    // With the last screen gone, both signals go out, allScreensRemoved() first.
    if (m_screenCount == 0)
        Q_EMIT allScreensRemoved();
    Q_EMIT screenConfigurationChanged();
}

void MonitorManager::onPrimaryScreenChanged(QScreen *screen)
{
    if (!screen)
        return;
    D_LOG(debug) << "Primary screen changed to:" << screen->name();
    Q_EMIT primaryScreenAvailable();
}

void MonitorManager::checkScreens()
{
    const int count = countScreens();
    // Only the step from some screens to none is told: counts of 1, 0, 0 emit once.
    if (count == 0) {
        // A platform may drop its last screen without a removal notification.
        if (m_screenCount > 0)
            Q_EMIT allScreensRemoved();
        m_screenCount = 0;
    } else if (count != m_screenCount) {
        // A return from 0 to 1 screen comes through here too, as a configuration change.
        m_screenCount = count;
        Q_EMIT screenConfigurationChanged();
    }
}

int MonitorManager::countScreens() const
{
    return m_counter();
}
