#pragma once

#include <station/profiles/profile_model.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUuid>
#include <QVariantMap>

// What the profiles tests share: files read and written whole, saved
// profiles, and the commands the manager hands to the information server.
namespace ProfilesTest {

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

//! Writes \a bytes into \a path, making its folder.
inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

//! Saves a profile of the station \a name at \a ip (none for a local one); its uuid text.
inline QString saveProfile(const QString &name, const QString &ip, const QString &version = QStringLiteral("1.3.0"))
{
    ProfileModel profile;
    profile.setName(name);
    profile.setIpAdress(ip);
    profile.setVersionNumber(version);
    profile.saveProfileConfiguration();
    return profile.getUuid().toString();
}

//! One command the manager handed to the information server.
struct Sent
{
    QUuid id;
    QString targetIp;
    QString command;
    QVariantMap parameters;
};

//! The commands \a spy caught on the manager's sigSendHalvoCommand().
inline QList<Sent> sentCommands(const QSignalSpy &spy)
{
    QList<Sent> sent;
    for (const QList<QVariant> &call : spy) {
        const QVariantMap map = call.at(1).toMap();
        sent.append({ call.at(0).toUuid(), map.value("targetIp").toString(), map.value("command").toString(),
            map.value("parameters").toMap() });
    }
    return sent;
}

} // namespace ProfilesTest
