#include "application_p.h"

LaunchController *ApplicationPrivate::createLaunchController()
{
    auto *controller = new LaunchController(functionModes);
    controller->setSequencerSource([this](bool make) -> Sequencer * {
        if (!sequencer && make)
            q->sequencerAvailable();
        return sequencer.data();
    });
    controller->setVersionsSource([this] { return qMakePair(q->version(), q->osVersion()); });
    QObject::connect(controller, &LaunchController::functionModeChanged, q, &Application::functionModeChanged);
    return controller;
}

LaunchController *Application::launchController() const
{
    return d->launchController.get();
}

bool Application::prepareSequenceRework(const QString &sequenceName, const QString &reportFilename,
                                        const QString &rawInput)
{
    return d->launchController->prepareSequenceRework(sequenceName, reportFilename, rawInput);
}

QString Application::addScriptFile(const QString &path)
{
    return d->launchController->addScriptFile(path);
}

QString Application::addScriptDataFile(const QString &path)
{
    return d->launchController->addScriptDataFile(path);
}

bool Application::setFunctionMode(DAppData::EnApplicationFunctionMode mode)
{
    if (!d->functionModes.push(mode))
        return false;
    Q_EMIT functionModeChanged();
    return true;
}

bool Application::quitFunctionMode(DAppData::EnApplicationFunctionMode mode)
{
    if (!d->functionModes.quit(mode))
        return false;
    Q_EMIT functionModeChanged();
    return true;
}

bool Application::isCurrentFunctionMode(DAppData::EnApplicationFunctionMode mode) const
{
    return d->functionModes.isCurrent(mode);
}

int Application::getCurrentFunctionMode() const
{
    return d->functionModes.current();
}

QList<DAppData::EnApplicationFunctionMode> Application::functionModeStack() const
{
    return d->functionModes.modes();
}
