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

    // The handshake's requests and outcomes, passed on once each: the
    // sequencer and the MQTT binding stay bound to the controller itself.
    QObject::connect(controller, &LaunchController::sigRequestSequenceLaunch, q,
        &Application::sigRequestSequenceLaunch);
    QObject::connect(controller, &LaunchController::sigRequestSequenceStop, q, &Application::sigRequestSequenceStop);
    QObject::connect(controller, &LaunchController::sigSequenceLaunchValid, q, &Application::sigSequenceLaunchValid);
    QObject::connect(controller, &LaunchController::sigSequenceLaunchInvalid, q,
        &Application::sigSequenceLaunchInvalid);
    QObject::connect(controller, &LaunchController::sigSequenceStopValid, q, &Application::sigSequenceStopValid);
    QObject::connect(controller, &LaunchController::sigSequenceStopInvalid, q, &Application::sigSequenceStopInvalid);
    QObject::connect(controller, &LaunchController::sigRequestPopupCancel, q, &Application::sigRequestPopupCancel);
    QObject::connect(controller, &LaunchController::sigSequenceSelected, q, &Application::sigSequenceSelected);
    return controller;
}

LaunchController *Application::launchController() const
{
    return d->launchController.get();
}

// --- The launch controller's requests -------------------------------------------

void Application::requestSequenceLaunch(const QString &jobId, const QString &jobVersion, const QString &jobName,
                                        const QString &serialNo, int launchMode, const QString &source)
{
    d->launchController->requestSequenceLaunch(jobId, jobVersion, jobName, serialNo, launchMode, source);
}

void Application::requestSequenceLaunchByBaseName(const QString &baseName, const QString &serialNo, int launchMode,
                                                  const QString &source, const QString &rawInput, int resultsIndex)
{
    d->launchController->requestSequenceLaunchByBaseName(baseName, serialNo, launchMode, source, rawInput,
                                                         resultsIndex);
}

bool Application::prepareSequenceLaunch(const QString &sequenceName, const QString &serialNumber, int resultsIndex,
                                        const QString &rawInput, bool resetSequence)
{
    return d->launchController->prepareSequenceLaunch(sequenceName, serialNumber, resultsIndex, rawInput,
                                                      resetSequence);
}

bool Application::prepareSequenceRework(const QString &sequenceName, const QString &reportFilename,
                                        const QString &rawInput)
{
    return d->launchController->prepareSequenceRework(sequenceName, reportFilename, rawInput);
}

void Application::requestSequenceStop(const QString &source)
{
    d->launchController->requestSequenceStop(source);
}

void Application::sltSequenceLaunchValid(const QString &source, const SequenceLaunchValidation &validation)
{
    d->launchController->sltSequenceLaunchValid(source, validation);
}

void Application::sltSequenceLaunchInvalid(const QString &source, const SequenceLaunchValidation &validation)
{
    d->launchController->sltSequenceLaunchInvalid(source, validation);
}

void Application::sltSequenceStopValid(const QString &source)
{
    d->launchController->sltSequenceStopValid(source);
}

void Application::sltSequenceStopInvalid(const QString &source, const QString &errorMessage)
{
    d->launchController->sltSequenceStopInvalid(source, errorMessage);
}

void Application::startSequence() { d->launchController->startSequence(); }
void Application::pauseSequence() { d->launchController->pauseSequence(); }
void Application::resumeSequence() { d->launchController->resumeSequence(); }
void Application::abortSequence() { d->launchController->abortSequence(); }
void Application::reworkSequenceGoToNextStep() { d->launchController->reworkSequenceGoToNextStep(); }
void Application::clearSequenceRework() { d->launchController->clearSequenceRework(); }

void Application::skipSequence(const int &skipType, const QString &comment)
{
    d->launchController->skipSequence(skipType, comment);
}

bool Application::checkSerialNumberValidity(const QString &serialNumber, const QString &validator)
{
    return d->launchController->checkSerialNumberValidity(serialNumber, validator);
}

QString Application::getSerialNumberValidator() const
{
    return d->launchController->getSerialNumberValidator();
}

QString Application::getNewDefaultSerialNumber()
{
    return d->launchController->getNewDefaultSerialNumber();
}

void Application::setSelectedSequence(const QString &seqName)
{
    d->launchController->setSelectedSequence(seqName);
}

// --- Launch scripts -------------------------------------------------------------

bool Application::openScriptFile(const QString &path)
{
    return d->launchController->openScriptFile(path);
}

QString Application::addScriptFile(const QString &path)
{
    return d->launchController->addScriptFile(path);
}

QString Application::addScriptDataFile(const QString &path)
{
    return d->launchController->addScriptDataFile(path);
}

bool Application::isPythonScript(const QString &path)
{
    return d->launchController->isPythonScript(path);
}

QVariantMap Application::getDataFromLaunchScript(const QString &text)
{
    return d->launchController->getDataFromLaunchScript(text);
}

QString Application::generalScriptsDirectoryPath() const
{
    return d->launchController->generalScriptsDirectoryPath();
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
