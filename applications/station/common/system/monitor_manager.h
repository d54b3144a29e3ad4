#pragma once

#include <QObject>
#include <functional>

class QScreen;
class QTimer;

/*!
 * Watches the screens of the GUI application and tells when they change:
 * a screen came or went (screenConfigurationChanged()), none is left
 * (allScreensRemoved()), or the application has a new primary screen
 * (primaryScreenAvailable(), which the application answers by putting the
 * main window in full screen).
 *
 * Besides the platform's notifications it counts the screens once a
 * second, since a platform may drop its last screen without telling.
 *
 * Main thread only.
 */
class MonitorManager : public QObject
{
    Q_OBJECT

public:
    //! How many screens there are now; the GUI application's by default.
    using ScreenCounter = std::function<int()>;

    explicit MonitorManager(QObject *parent = nullptr);
    ~MonitorManager() override;

    /*!
     * Replaces where the screens are counted (tests: the offscreen platform
     * has one fixed screen); an empty counter restores the GUI
     * application's. The count kept is not changed until the next
     * notification or check.
     */
    void setScreenCounter(const ScreenCounter &counter);
    //! Replaces the period of the count, 1000 ms by default.
    void setCheckInterval(int milliseconds);
    int checkInterval() const;

Q_SIGNALS:
    void screenConfigurationChanged();
    void allScreensRemoved();
    void primaryScreenAvailable();

private Q_SLOTS:
    void onScreenAdded(QScreen *screen);
    void onScreenRemoved(QScreen *screen);
    void onPrimaryScreenChanged(QScreen *screen);
    void checkScreens();

private:
    int countScreens() const;

    QTimer *m_checkTimer = nullptr;
    int m_screenCount = 0;
    ScreenCounter m_counter;
};
