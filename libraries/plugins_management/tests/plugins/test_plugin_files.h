#pragma once

#include <test_support/plugin_files.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QUuid>

/*
 * The test plug-in files and the identities built into them. A test copies
 * the files it needs into folders of its own temporary directory.
 */
namespace TestPlugins {

inline const QUuid toolId { QStringLiteral("{6f1c0d52-3a4b-4c6d-8e9f-0a1b2c3d4e01}") };
inline const QUuid stepId { QStringLiteral("{6f1c0d52-3a4b-4c6d-8e9f-0a1b2c3d4e02}") };
inline const QUuid bypassDeviceId { QStringLiteral("{6f1c0d52-3a4b-4c6d-8e9f-0a1b2c3d4e03}") };
inline const QUuid panelToolId { QStringLiteral("{6f1c0d52-3a4b-4c6d-8e9f-0a1b2c3d4e04}") };
inline const QUuid stepAbId { QStringLiteral("{6f1c0d52-3a4b-4c6d-8e9f-0a1b2c3d4e05}") };
inline const QUuid stepBcId { QStringLiteral("{6f1c0d52-3a4b-4c6d-8e9f-0a1b2c3d4e06}") };
inline const QUuid stepEmptyId { QStringLiteral("{6f1c0d52-3a4b-4c6d-8e9f-0a1b2c3d4e07}") };
inline const QUuid channelToolId { QStringLiteral("{6f1c0d52-3a4b-4c6d-8e9f-0a1b2c3d4e08}") };
inline const QUuid oddTypeId { QStringLiteral("{6f1c0d52-3a4b-4c6d-8e9f-0a1b2c3d4e0b}") };
inline const QUuid noInstanceId { QStringLiteral("{6f1c0d52-3a4b-4c6d-8e9f-0a1b2c3d4e0d}") };
inline const QUuid upperId { QStringLiteral("{6f1c0d52-3a4b-4c6d-8e9f-0a1b2c3d4e0c}") };

//! The built file \a fileName, such as "plgn_test_tool.dll", in the folder
//! where the build puts every test plug-in file of the framework.
inline QString builtFile(const QString &fileName)
{
    return QDir(QFileInfo(StationTest::pluginFile(QStringLiteral("plgn_test_tool"))).path()).filePath(fileName);
}

/*!
 * Copies the built files into \a folder (made when missing). An entry
 * "a=b" copies the built file a under the name b.
 */
inline bool copyInto(const QString &folder, const QStringList &fileNames)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &entry : fileNames) {
        const QStringList names = entry.split(QLatin1Char('='));
        const QString target = QDir(folder).filePath(names.last());
        QFile::remove(target);
        if (!QFile::copy(builtFile(names.first()), target))
            return false;
    }
    return true;
}

} // namespace TestPlugins
