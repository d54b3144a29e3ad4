#pragma once

#include <QObject>
#include <QString>

namespace StationQmlTest {

// Stands for the sequencer ("sequencer"): a test makes it available
// (sequencer.sequencerAvailable = true) and the media look-up answers the
// first of the two files that exists.
class FakeSequencer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool sequencerAvailable READ sequencerAvailable WRITE setSequencerAvailable
                   NOTIFY sigSequencerAvailableChange)

public:
    explicit FakeSequencer(QObject *parent = nullptr);

    bool sequencerAvailable() const { return m_available; }
    void setSequencerAvailable(bool available);

    Q_INVOKABLE QString getValidMediaFile(const QString &file1, const QString &file2) const;

Q_SIGNALS:
    void sigSequencerAvailableChange();

private:
    bool m_available = false;
};

} // namespace StationQmlTest
