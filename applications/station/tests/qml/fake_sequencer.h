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

public:
    explicit FakeSequencer(QObject *parent = nullptr);

    bool sequencerAvailable() const { return m_available; }
    void setSequencerAvailable(bool available);

    Q_INVOKABLE QString getValidMediaFile(const QString &file1, const QString &file2) const;
    //! The step's tools and devices with their state; counted in deviceStatusListReads.
    Q_INVOKABLE QVariantList getDeviceStatusList();

Q_SIGNALS:
    void sigSequencerAvailableChange();
    void deviceStatusListChanged();

private:
    bool m_available = false;
    QVariantList m_deviceStatusList;
    int m_deviceStatusListReads = 0;
};

} // namespace StationQmlTest
