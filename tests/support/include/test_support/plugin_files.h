#pragma once

#include <QString>
#include <QStringList>

/*
 * Where the build puts each plug-in. Every plug-in target made by
 * station_add_plugin() is listed by name ("plgn_device_quendo"), so a test
 * never spells out a folder or a file suffix; the test names the same
 * plug-ins in its station_add_test(… PLUGINS …), which builds them first.
 */
namespace StationTest {

//! The built file of the plug-in target \a target, such as "plgn_driver_modbus".
//! An unknown name ends the test program: it is a mistake in the test.
QString pluginFile(const QString &target);

//! The built files of \a targets, in their order.
QStringList pluginFiles(const QStringList &targets);

//! Every plug-in target of the build, by name.
QStringList pluginTargets();

/*!
 * Copies the built files of \a targets into \a folder (made when missing),
 * each under its own file name, replacing older copies. Returns false when
 * a copy fails.
 */
bool copyPluginFiles(const QStringList &targets, const QString &folder);

/*!
 * As copyPluginFiles(), with hard links to the built files where the file
 * system allows it (a copy where it does not), so that many stations of
 * one machine share one file on disk and in memory. The links are the
 * built files themselves: nothing may write into them.
 */
bool linkPluginFiles(const QStringList &targets, const QString &folder);

//! Hard-links \a target to the file \a source, or copies it where a link cannot be made; false when neither could.
bool linkOrCopyFile(const QString &source, const QString &target);

namespace Detail {
struct BuiltPluginFile
{
    const char *target;
    const char *file; //!< below the build folder
};
//! Written by the build; ends with an entry of null pointers.
extern const BuiltPluginFile c_builtPluginFiles[];
} // namespace Detail

} // namespace StationTest
