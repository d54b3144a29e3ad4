/*
 * Builds the application object with its private half, then answers most queries straight from
 * that half's fields; the editor-only answer comes from PreConfiguration instead.
 */
#include "application_p.h"

#include <pre_configuration_management.h>

// Both constants are built during static initialisation, so static initialisers in other source
// files must not read them.
const QString Application::c_messengerName = QStringLiteral("Application");
const QUuid Application::c_messengerId = QUuid(QStringLiteral("{73b1ab0e-1f59-41da-8fbe-e50089ca429a}"));

// Runs while the Application is still being constructed, so q may be stored here but not used.
ApplicationPrivate::ApplicationPrivate(Application *application, QQmlApplicationEngine &engine)
    : q(application)
    , engine(engine)
{
}

ApplicationPrivate::~ApplicationPrivate() = default;

Application::Application(QObject *parent, QQmlApplicationEngine &engine)
    : QObject(parent)
    , d(new ApplicationPrivate(this, engine))
{
    setObjectName(QStringLiteral("Application"));
}

Application::~Application() = default;

bool Application::isEditorOnly() const
{
    return PreConfiguration::isEditorOnly();
}

int Application::windowVisibilityMode() const { return d->windowVisibilityMode; }
QRect Application::windowRect() const { return d->windowRect; }
QString Application::autoLogin() const { return d->autoLogin; }
DSystemVariables *Application::systemVariables() const { return d->systemVariables.data(); }

void Application::sltRunRecurrentCheck() {}
