/*
 * Holds the state a test gives the sequencer and signals changes to it; the media look-up alone
 * consults the disk.
 */
#include <station/controls/tests/fake_sequencer.h>

#include <QFileInfo>

namespace StationQmlTest {

FakeSequencer::FakeSequencer(QObject *parent)
    : QObject(parent)
{
}

void FakeSequencer::setSequencerAvailable(bool available)
{
    if (m_available == available)
        return;
    m_available = available;
    emit sigSequencerAvailableChange();
}

QString FakeSequencer::getValidMediaFile(const QString &file1, const QString &file2) const
{
    for (const QString &file : { file1, file2 }) {
        // A folder or a missing path falls through to the second file.
        if (!file.isEmpty() && QFileInfo(file).isFile())
            return file;
    }
    return QString();
}

QVariantList FakeSequencer::getDeviceStatusList()
{
    // The counter shares the list's signal, so each read notifies both properties.
    ++m_deviceStatusListReads;
    emit deviceStatusListChanged();
    return m_deviceStatusList;
}

void FakeSequencer::setLastSequenceId(const QString &sequenceId)
{
    m_lastSequenceId = sequenceId;
    emit lastSequenceIdChanged();
}

} // namespace StationQmlTest
