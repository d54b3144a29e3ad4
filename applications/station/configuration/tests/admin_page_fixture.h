#pragma once

#include <station/configuration/tests/admin_access_fixture.h>
#include <station/configuration/tests/configuration_page_fixture.h>

/*!
 * The common ground of the users and user groups pages' tests: the
 * process's own access-control manager (the one the pages' back-ends take)
 * loaded afresh from the users file of AdminTest::AdminStation before each
 * test, with the administrator logged in, and given to the pages as
 * "accessControlManager".
 */
class AdminPageFixture : public ConfigurationPageFixture
{
    Q_OBJECT

protected:
    void startAdminStation()
    {
        startStation();
        setContextObject(QStringLiteral("accessControlManager"), manager());
    }

    //! Loads the users file again and logs the administrator in.
    void resetUsers()
    {
        m_admin = std::make_unique<AdminTest::AdminStation>();
        QVERIFY(m_admin->loadInto(manager()));
        QVERIFY(manager()->setUserFromId(QStringLiteral("admin")));
    }

    AccessControlManager *manager() const { return AccessControlManager::getInstance(QString()); }

    //! Shows the page \a fileName with the application's calls cleared once it stands.
    QQuickItem *showAdminPage(const QString &fileName, const QSize &size)
    {
        QQuickItem *page = showPage(fileName, {}, false, size);
        if (page)
            m_application->clearCalls();
        return page;
    }

    //! The page's back-end, which it shows as its property "backend".
    QObject *backend() const { return m_page ? m_page->property("backend").value<QObject *>() : nullptr; }
    //! The page's popup shown as its property \a name.
    QObject *pagePopup(const char *name) const { return m_page ? m_page->property(name).value<QObject *>() : nullptr; }
    bool pagePopupOpened(const char *name) const { return pagePopup(name) && pagePopup(name)->property("opened").toBool(); }
    int changeMarks() const { return m_application->calls().count(QStringLiteral("setConfigChanged()")); }

    std::unique_ptr<AdminTest::AdminStation> m_admin;
};
