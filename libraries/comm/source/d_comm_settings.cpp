#include "d_comm_settings.h"

#include "station_settings_file.h"

#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace {

// The scramblers run on any thread (trace, information server, main), so
// the once-read settings sit behind a lock.
QMutex s_mutex;
std::optional<DCommSettings> s_station;

} // namespace

const QString DCommSettings::c_group = QStringLiteral("communication");
const QString DCommSettings::c_keyPasswordScramblerKey = QStringLiteral("passwordScramblerKey");
const quint64 DCommSettings::c_defaultPasswordScramblerKey = Q_UINT64_C(0x5E3A91C07B2D4F68);

DCommSettings::DCommSettings(quint64 passwordScramblerKey)
    : m_passwordScramblerKey(passwordScramblerKey)
{
}

QString DCommSettings::fileName()
{
    return StationSettingsFile::systemFileName(QStringLiteral("communication"));
}

DCommSettings DCommSettings::readFile(const QString &filePath)
{
    const std::optional<quint64> key = StationSettingsFile::readUInt64(filePath, c_group, c_keyPasswordScramblerKey);
    return key ? DCommSettings(*key) : DCommSettings();
}

DCommSettings DCommSettings::station()
{
    QMutexLocker locker(&s_mutex);
    if (!s_station)
        s_station = readFile(fileName());
    return *s_station;
}

void DCommSettings::overrideStation(const DCommSettings &settings)
{
    QMutexLocker locker(&s_mutex);
    s_station = settings;
}
