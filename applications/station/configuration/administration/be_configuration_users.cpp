/*
 * Connects a users page to the user list by passing calls down and signals up. An edition starts
 * with addUser() or editUser(); the list answers with sigEditingUser, whose user is remembered
 * here and handed to the page. It ends in validEdition() or abortEdition(), and both report
 * through sigEditionDone(). The remembered user serves to select the right row after a commit.
 */
#include <station/configuration/administration/be_configuration_users.h>

#include <access_management/access_control_manager.h>
#include <access_management/d_user.h>
#include <access_management/d_users.h>
#include <utilities/models/q_object_list_model.h>

#include <QQmlEngine>

BeConfigurationUsers::BeConfigurationUsers(QObject *parent)
    : BeConfigurationUsers(AccessControlManager::getInstance(QString()), parent)
{
}

BeConfigurationUsers::BeConfigurationUsers(AccessControlManager *accessControl, QObject *parent)
    : QObject(parent)
    , m_users(accessControl ? accessControl->users() : nullptr)
{
    if (m_users) {
        // Connected before the relay below: Qt calls receivers in connection order, so the user is
        // already remembered when the page learns of the edition.
        connect(m_users.data(), &DUsers::sigEditingUser, this, &BeConfigurationUsers::rememberEditedUser,
            Qt::UniqueConnection);
        connect(m_users.data(), &DUsers::sigEditingUser, this, &BeConfigurationUsers::sigEditUser,
            Qt::UniqueConnection);
        connect(m_users.data(), &DUsers::usersChanged, this, &BeConfigurationUsers::usersModelChanged,
            Qt::UniqueConnection);
        // What may be edited or deleted depends on who is logged in, so a login change makes the
        // page read both flags again.
        connect(m_users.data(), &DUsers::loggedUserChanged, this, &BeConfigurationUsers::userRightsChanged,
            Qt::UniqueConnection);
        // The selection moves the current row as well as the rights on it.
        connect(m_users.data(), &DUsers::selectedUserChanged, this, &BeConfigurationUsers::currentUserChanged,
            Qt::UniqueConnection);
        connect(m_users.data(), &DUsers::sigErrorMessage, this, &BeConfigurationUsers::sigErrorMessage,
            Qt::UniqueConnection);
        Q_EMIT userRightsChanged();
    }
    connect(this, &BeConfigurationUsers::currentUserChanged, this, &BeConfigurationUsers::userRightsChanged,
        Qt::UniqueConnection);
}

void BeConfigurationUsers::registerClass()
{
    static const bool registered = [] {
        // The list's types come first because usersModel exposes one of them to QML.
        DUsers::registerClass();
        qmlRegisterType<BeConfigurationUsers>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeConfigurationUsers");
        return true;
    }();
    Q_UNUSED(registered)
}

OLM_DUser *BeConfigurationUsers::usersModel() const
{
    return m_users ? m_users->getUsersModel() : nullptr;
}

int BeConfigurationUsers::currentIndex() const
{
    return m_users ? m_users->getSelectedIndex() : invalidIndex();
}

bool BeConfigurationUsers::isCurrentUserEditable() const
{
    return m_users && m_users->allowEdition();
}

bool BeConfigurationUsers::isCurrentUserDeletable() const
{
    return m_users && m_users->allowDeletion();
}

QString BeConfigurationUsers::errorMessage() const
{
    return m_users ? m_users->getErrorMessage() : QString();
}

void BeConfigurationUsers::selectUser(int index)
{
    if (m_users)
        m_users->selectUser(index);
}

void BeConfigurationUsers::addUser()
{
    if (m_users)
        m_users->addUser();
}

void BeConfigurationUsers::editUser()
{
    if (m_users)
        m_users->editUser();
}

void BeConfigurationUsers::deleteUser()
{
    if (!m_users)
        return;
    // The result of the removal serves as the "changes occurred" flag.
    Q_EMIT sigEditionDone(m_users->removeUser());
}

void BeConfigurationUsers::validEdition()
{
    if (!m_users)
        return;
    // Stays false unless the list reports a change, so an edition without changes leaves the
    // selection alone.
    bool changes = false;
    m_users->endUserEdition(&changes);
    if (changes)
        selectCommittedUser();
    // Sent after the selection, so a handler finds the committed user already selected.
    Q_EMIT sigEditionDone(changes);
}

void BeConfigurationUsers::abortEdition()
{
    if (!m_users)
        return;
    m_users->endUserEdition(nullptr);
    Q_EMIT sigEditionDone(false);
}

void BeConfigurationUsers::rememberEditedUser(DUser *user)
{
    // The end of an edition is announced with no user: keep the last one.
    if (!user)
        return;
    // The identifier is kept beside the pointer because the QPointer turns null if the edited
    // object is destroyed; selectCommittedUser() then falls back to it.
    m_editedUser = user;
    m_editedUserId = user->getId();
}

void BeConfigurationUsers::selectCommittedUser()
{
    // A new user receives its identifier when the list takes it in.
    const QString id = m_editedUser ? m_editedUser->getId() : m_editedUserId;
    const QList<QSharedPointer<DUser>> &users = m_users->getUsersModel()->m_items;
    // An empty identifier skips the search, so it cannot match a user who has none, and the list's
    // own choice below applies.
    for (int row = 0; !id.isEmpty() && row < users.size(); ++row) {
        if (users.at(row) && users.at(row)->getId() == id) {
            m_users->selectUser(row);
            return;
        }
    }
    m_users->selectEditedUser();
}
