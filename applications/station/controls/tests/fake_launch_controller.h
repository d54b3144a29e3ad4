#pragma once

#include <QObject>
#include <QVariant>

namespace StationQmlTest {

class FakeApplication;

// Stands for the launch controller (the singleton "LaunchController" of
// Station.Production) in the components' tests: the run controls the
// screens call are recorded in the fake application's "calls", in the
// order they come with the application's own requests; what the screens
// listen to is emitted from QML (LaunchController.sigSequenceLaunchValid("mqtt:c-1", {})).
class FakeLaunchController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString newDefaultSerialNumber MEMBER m_newDefaultSerialNumber NOTIFY sigSequenceSelected)

public:
    explicit FakeLaunchController(FakeApplication *calls, QObject *parent = nullptr);

    Q_INVOKABLE void startSequence();
    Q_INVOKABLE void pauseSequence();
    Q_INVOKABLE void resumeSequence();
    Q_INVOKABLE void abortSequence();
    Q_INVOKABLE void reworkSequenceGoToNextStep();
    Q_INVOKABLE void skipSequence(int skipType, const QString &comment);
    Q_INVOKABLE bool checkSerialNumberValidity(const QString &serialNumber, const QString &validator) const;
    Q_INVOKABLE void setRestartPending(bool pending);

Q_SIGNALS:
    void sigSequenceLaunchValid(const QString &source, const QVariant &validation);
    void sigSequenceLaunchInvalid(const QString &source, const QVariant &validation);
    void sigRequestPopupCancel();
    void sigSequenceSelected();

private:
    FakeApplication *m_calls;
    QString m_newDefaultSerialNumber;
};

} // namespace StationQmlTest
