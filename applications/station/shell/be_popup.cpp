/*
 * Turns the opening and closing of a popup into pause and resume calls on the access-control
 * manager, with m_paused recording a resume still owed.
 */
#include <station/shell/be_popup.h>

#include <access_management/access_control_manager.h>
#include <utilities/models/q_object_list_model.h>

#include <QQmlEngine>

BePopup::BePopup(QObject *parent)
    : BePopup(AccessControlManager::getInstance(QString()), parent)
{
}

BePopup::BePopup(AccessControlManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{
}

BePopup::~BePopup()
{
    closePopup();
}

void BePopup::registerClass()
{
    // The initializer runs at the first call only, so later calls register nothing.
    static const bool registered = [] {
        qmlRegisterType<BePopup>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BePopup");
        return true;
    }();
    Q_UNUSED(registered)
}

void BePopup::openPopup(bool pauseLogoutTimer)
{
    if (!m_manager || !pauseLogoutTimer)
        return;
    m_manager->pauseLogoutTimer();
    m_paused = true;
}

void BePopup::openPopup()
{
    openPopup(false);
}

void BePopup::closePopup()
{
    // After an explicit close the flag is false, and the destructor's call ends here.
    if (!m_manager || !m_paused)
        return;
    m_manager->resumeLogoutTimer();
    m_paused = false;
}
