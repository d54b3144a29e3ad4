#include <station/shell/application/application_p.h>

#include <QMediaPlayer>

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

    // Scanned commands: the step sounds through the station's player, and
    // the outcomes relayed, since the screens of every feature follow them
    // on the Application.
    controller->setSoundPlayer([this] { return !soundPlayer.isNull(); },
        [this](const QUrl &sound) { sounds.play(sound); });
    QObject::connect(controller, &LaunchController::sigClickButtonByBarcode, q, &Application::sigClickButtonByBarcode);
    QObject::connect(controller, &LaunchController::sigTextSetByBarcode, q, &Application::sigTextSetByBarcode);
    QObject::connect(controller, &LaunchController::sigCmdCbStart, q, &Application::sigCmdCbStart);
    QObject::connect(controller, &LaunchController::sigCmdCbStop, q, &Application::sigCmdCbStop);
    QObject::connect(controller, &LaunchController::sigCmdCbValidate, q, &Application::sigCmdCbValidate);
    QObject::connect(controller, &LaunchController::sigCmdCbReturn, q, &Application::sigCmdCbReturn);
    QObject::connect(controller, &LaunchController::sigCmdCbOpenPage, q, &Application::sigCmdCbOpenPage);
    QObject::connect(controller, &LaunchController::sigCmdCbOpenMainScreen, q, &Application::sigCmdCbOpenMainScreen);
    QObject::connect(controller, &LaunchController::sigMaintenanceCbReceived, q,
        &Application::sigMaintenanceCbReceived);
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
