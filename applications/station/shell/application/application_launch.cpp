#include "application_p.h"
#include "logged_user_right.h"

#include <access_control_manager.h>
#include <app_rights.h>
#include <d_be_configuration.h>
#include <lib_sequencer.h>

using StationApplication::LaunchHandshake;

LaunchHandshake *ApplicationPrivate::createLaunchHandshake()
{
    auto *handshake = new LaunchHandshake(functionModes);
    handshake->setSequencerSource([this](bool make) -> Sequencer * {
        if (!sequencer && make)
            q->sequencerAvailable();
        return sequencer.data();
    });
    handshake->setConfigurationSource([this] { return configuration.data(); });
    handshake->setSerialNumbersSource([this] { return serialNumberManager; });
    handshake->setVersionsSource([this] { return qMakePair(q->version(), q->osVersion()); });

    QObject::connect(handshake, &LaunchHandshake::launchRequested, q, &Application::sigRequestSequenceLaunch);
    QObject::connect(handshake, &LaunchHandshake::launchAccepted, q, &Application::sigSequenceLaunchValid);
    QObject::connect(handshake, &LaunchHandshake::launchRefused, q, &Application::sigSequenceLaunchInvalid);
    QObject::connect(handshake, &LaunchHandshake::popupCancelRequested, q, &Application::sigRequestPopupCancel);
    QObject::connect(handshake, &LaunchHandshake::stopRequested, q, &Application::sigRequestSequenceStop);
    QObject::connect(handshake, &LaunchHandshake::stopRefused, q, &Application::sigSequenceStopInvalid);
    QObject::connect(handshake, &LaunchHandshake::sequenceSelected, q, &Application::sigSequenceSelected);
    QObject::connect(handshake, &LaunchHandshake::functionModeChanged, q, &Application::functionModeChanged);
    return handshake;
}

void Application::requestSequenceLaunch(const QString &jobId, const QString &jobVersion, const QString &jobName,
                                        const QString &serialNo, int launchMode, const QString &source)
{
    d->launch->request(jobId, jobVersion, jobName, serialNo, launchMode, source);
}

void Application::requestSequenceLaunchByBaseName(const QString &baseName, const QString &serialNo, int launchMode,
                                                  const QString &source, const QString &rawInput, int resultsIndex)
{
    d->launch->requestByBaseName(baseName, serialNo, launchMode, source, rawInput, resultsIndex);
}

bool Application::prepareSequenceLaunch(const QString &sequenceName, const QString &serialNumber, int resultsIndex,
                                        const QString &rawInput, bool resetSequence)
{
    return d->launch->prepareLaunch(sequenceName, serialNumber, resultsIndex, rawInput, resetSequence);
}

bool Application::prepareSequenceRework(const QString &sequenceName, const QString &reportFilename,
                                        const QString &rawInput)
{
    return d->launch->prepareRework(sequenceName, reportFilename, rawInput);
}

void Application::requestSequenceStop(const QString &source)
{
    d->launch->requestStop(source);
}

void Application::startSequence()
{
    if (sequencerAvailable())
        d->sequencer->start();
}

void Application::pauseSequence()
{
    if (sequencerAvailable())
        d->sequencer->pause();
}

void Application::resumeSequence()
{
    if (sequencerAvailable())
        d->sequencer->resume();
}

void Application::abortSequence()
{
    if (sequencerAvailable())
        d->sequencer->abort();
}

void Application::reworkSequenceGoToNextStep()
{
    if (sequencerAvailable())
        d->sequencer->goToNextReworkStep();
}

void Application::skipSequence(const int &skipType, const QString &comment)
{
    // The production page shows Skip only to holders of the right; any QML caller reaches this.
    if (!StationApplication::loggedUserHoldsRight(
            d->accessControlManager, AppRights::C_usSkipAbort, QStringLiteral("skipSequence")))
        return;
    if (sequencerAvailable())
        d->sequencer->skip(skipType, comment);
}

void Application::clearSequenceRework()
{
    if (!sequencerAvailable())
        return;
    d->sequencer->setSequenceRework(false);
    d->sequencer->abort();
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

bool Application::checkSerialNumberValidity(const QString &serialNumber, const QString &validator)
{
    return LaunchHandshake::serialNumberMatches(serialNumber, validator);
}

QString Application::getSerialNumberValidator() const
{
    return d->configuration ? d->configuration->getValidator(QStringLiteral("serialNumber")) : QString();
}

QString Application::getNewDefaultSerialNumber()
{
    return d->serialNumberManager ? d->serialNumberManager->getNewDefaultSerialNumber() : QString();
}

void Application::setSelectedSequence(const QString &seqName)
{
    if (seqName.isEmpty())
        return;
    d->selectedSequenceName = seqName;
    Q_EMIT sigSequenceSelected();
}

void Application::sltSequenceLaunchValid(const QString &source, const SequenceLaunchValidation &validation)
{
    d->launch->acceptLaunch(source, validation);
}

void Application::sltSequenceLaunchInvalid(const QString &source, const SequenceLaunchValidation &validation)
{
    Q_EMIT sigSequenceLaunchInvalid(source, validation);
}

void Application::sltSequenceStopValid(const QString &source)
{
    Q_EMIT sigSequenceStopValid(source);
}

void Application::sltSequenceStopInvalid(const QString &source, const QString &errorMessage)
{
    Q_EMIT sigSequenceStopInvalid(source, errorMessage);
}
