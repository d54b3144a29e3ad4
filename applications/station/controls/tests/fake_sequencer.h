#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

namespace StationQmlTest {

// Stands for the sequencer ("sequencer"): a test makes it available
// (sequencer.sequencerAvailable = true) and the media look-up answers the
// first of the two files that exists. The step's tool status list is what
// the test sets (sequencer.deviceStatusList = [{objectId, name, connected, …}]).
class FakeSequencer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool sequencerAvailable READ sequencerAvailable WRITE setSequencerAvailable
                   NOTIFY sigSequencerAvailableChange)
    Q_PROPERTY(QVariantList deviceStatusList MEMBER m_deviceStatusList NOTIFY deviceStatusListChanged)
    Q_PROPERTY(int deviceStatusListReads MEMBER m_deviceStatusListReads NOTIFY deviceStatusListChanged)
    // The run's mode ("" or one of the two constants) and the current
    // sequence (none unless a test gives one).
    Q_PROPERTY(QString functionMode MEMBER m_functionMode NOTIFY functionModeChanged)
    Q_PROPERTY(QString C_functionModeStepAmend READ functionModeStepAmend CONSTANT)
    Q_PROPERTY(QString C_functionModeSequenceRework READ functionModeSequenceRework CONSTANT)
    Q_PROPERTY(QObject *currentSequence MEMBER m_currentSequence NOTIFY sigSequenceChanged)
    Q_PROPERTY(QVariantList stbExpiredList MEMBER m_stbExpiredList)
    Q_PROPERTY(QString lastSequenceId MEMBER m_lastSequenceId NOTIFY lastSequenceIdChanged)

public:
    explicit FakeSequencer(QObject *parent = nullptr);

    bool sequencerAvailable() const { return m_available; }
    void setSequencerAvailable(bool available);

    Q_INVOKABLE QString getValidMediaFile(const QString &file1, const QString &file2) const;
    //! The step's tools and devices with their state; counted in deviceStatusListReads.
    Q_INVOKABLE QVariantList getDeviceStatusList();
    Q_INVOKABLE QVariantList getDeviceSTBExpiredList() const { return m_stbExpiredList; }
    Q_INVOKABLE void setLastSequenceId(const QString &sequenceId);

    static QString functionModeStepAmend() { return QStringLiteral("StepAmend"); }
    static QString functionModeSequenceRework() { return QStringLiteral("SequenceRework"); }

Q_SIGNALS:
    void sigSequencerAvailableChange();
    void deviceStatusListChanged();
    void functionModeChanged();
    void sigSequenceChanged();
    void lastSequenceIdChanged();
    void sigStepToolsConnectionChanged();
    void sigShowStbExpiredTools();
    void sigStepToolsAllConnected();
    void sigActionFinished();
    void sigSequenceToolsUnavailable(const QVariantList &unavailableTools);
    void sigOpenOperationOnLastSequence();
    void sigSequenceFinished();
    void sigSetErrorMessage(const QString &errorMessage);

private:
    bool m_available = false;
    QVariantList m_deviceStatusList;
    int m_deviceStatusListReads = 0;
    QString m_functionMode;
    QObject *m_currentSequence = nullptr;
    QVariantList m_stbExpiredList;
    QString m_lastSequenceId = QStringLiteral("unset");
};

} // namespace StationQmlTest
