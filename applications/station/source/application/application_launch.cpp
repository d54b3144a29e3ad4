/*
 * Answers the launch, run control, function mode and serial number calls with fixed results: the
 * void methods have empty bodies, and the others return false, 0 or an empty value. No argument is
 * read and no member is touched, so the order of calls does not matter and no call changes what
 * another returns.
 */
#include "application_p.h"

void Application::requestSequenceLaunch(const QString &, const QString &, const QString &, const QString &, int,
                                        const QString &) {}
void Application::requestSequenceLaunchByBaseName(const QString &, const QString &, int, const QString &,
                                                  const QString &, int) {}
bool Application::prepareSequenceLaunch(const QString &, const QString &, int, const QString &, bool) { return false; }
bool Application::prepareSequenceRework(const QString &, const QString &, const QString &) { return false; }
void Application::requestSequenceStop(const QString &) {}
void Application::startSequence() {}
void Application::pauseSequence() {}
void Application::resumeSequence() {}
void Application::abortSequence() {}
void Application::reworkSequenceGoToNextStep() {}
void Application::skipSequence(const int &, const QString &) {}
void Application::clearSequenceRework() {}
// False for every mode: after a call, isCurrentFunctionMode() is still false for that same mode
// and functionModeStack() is still empty.
bool Application::setFunctionMode(DAppData::EnApplicationFunctionMode) { return false; }
bool Application::quitFunctionMode(DAppData::EnApplicationFunctionMode) { return false; }
bool Application::isCurrentFunctionMode(DAppData::EnApplicationFunctionMode) const { return false; }
int Application::getCurrentFunctionMode() const { return 0; }
QList<DAppData::EnApplicationFunctionMode> Application::functionModeStack() const { return {}; }
// False for every serial number, including the empty string that getNewDefaultSerialNumber()
// returns.
bool Application::checkSerialNumberValidity(const QString &, const QString &) { return false; }
QString Application::getSerialNumberValidator() const { return {}; }
QString Application::getNewDefaultSerialNumber() { return {}; }
void Application::setSelectedSequence(const QString &) {}
void Application::sltSequenceLaunchValid(const QString &, const SequenceLaunchValidation &) {}
void Application::sltSequenceLaunchInvalid(const QString &, const SequenceLaunchValidation &) {}
void Application::sltSequenceStopValid(const QString &) {}
void Application::sltSequenceStopInvalid(const QString &, const QString &) {}
