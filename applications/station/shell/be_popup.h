#pragma once

#include <QObject>
#include <QPointer>

class AccessControlManager;

/*!
 * The back-end that each popup and dialog of the screens holds (QML type
 * "BePopup" of the module "App" 1.0).
 *
 * While a popup that the operator cannot dismiss is open, the automatic
 * logout is paused, so that nobody is logged out in the middle of a dialog
 * that waits for an answer. The popup calls openPopup(true) when it opens
 * modal with no automatic close, openPopup(false) otherwise, and
 * closePopup() when it closes.
 *
 * Each popup owes at most one resume: a second openPopup(true) pauses the
 * timer again but closePopup() resumes it once. The access-control manager
 * does not count pauses, so the first of two stacked blocking popups to
 * close resumes the count.
 *
 * Destroying an open popup resumes the timer as closePopup() does. The
 * manager is held by a guarded pointer: once it is gone, the popup does
 * nothing.
 *
 * Used on the thread of the access-control manager, the user-interface
 * thread.
 */
class BePopup : public QObject
{
    Q_OBJECT

public:
    //! A popup over the process-wide access-control manager.
    explicit BePopup(QObject *parent = nullptr);
    //! A popup over \a manager, which it does not own.
    explicit BePopup(AccessControlManager *manager, QObject *parent = nullptr);
    ~BePopup() override;

    //! Registers the type "BePopup" in the QML module "App" 1.0, once per process.
    static void registerClass();

    //! Whether this popup paused the logout timer and still owes the resume.
    bool isPaused() const { return m_paused; }

public Q_SLOTS:
    //! Pauses the logout timer when \a pauseLogoutTimer is true.
    void openPopup(bool pauseLogoutTimer);
    //! Opens without pausing anything.
    void openPopup();
    //! Resumes the logout timer when this popup paused it.
    void closePopup();

private:
    QPointer<AccessControlManager> m_manager;
    bool m_paused = false;
};
