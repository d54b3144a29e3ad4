/*
 * Turns run controls into text lines in the FakeApplication's list. That object is not owned and
 * is used without a null check, so it must exist for as long as controls are called.
 * checkSerialNumberValidity() computes a real answer instead and records nothing.
 */
#include <station/controls/tests/fake_launch_controller.h>

#include <station/controls/tests/fake_application.h>

#include <QRegularExpression>

namespace StationQmlTest {

FakeLaunchController::FakeLaunchController(FakeApplication *calls, QObject *parent)
    : QObject(parent)
    , m_calls(calls)
{
}

void FakeLaunchController::startSequence() { m_calls->recordCall(QStringLiteral("startSequence()")); }
void FakeLaunchController::pauseSequence() { m_calls->recordCall(QStringLiteral("pauseSequence()")); }
void FakeLaunchController::resumeSequence() { m_calls->recordCall(QStringLiteral("resumeSequence()")); }
void FakeLaunchController::abortSequence() { m_calls->recordCall(QStringLiteral("abortSequence()")); }
void FakeLaunchController::setRestartPending(bool pending)
{
    m_calls->recordCall(QStringLiteral("setRestartPending(%1)").arg(pending ? QStringLiteral("true") : QStringLiteral("false")));
}

void FakeLaunchController::reworkSequenceGoToNextStep()
{
    m_calls->recordCall(QStringLiteral("reworkSequenceGoToNextStep()"));
}

void FakeLaunchController::skipSequence(int skipType, const QString &comment)
{
    // The comment is written without quotes: type 1 with "worn tool" gives "skipSequence(1, worn
    // tool)".
    m_calls->recordCall(QStringLiteral("skipSequence(%1, %2)").arg(skipType).arg(comment));
}

bool FakeLaunchController::checkSerialNumberValidity(const QString &serialNumber, const QString &validator) const
{
    // An empty validator accepts every serial number. A match may lie anywhere in the text, so
    // "[0-9]+" accepts "AB12" unless the pattern has anchors.
    return QRegularExpression(validator.isEmpty() ? QStringLiteral(".*") : validator).match(serialNumber).hasMatch();
}

} // namespace StationQmlTest
