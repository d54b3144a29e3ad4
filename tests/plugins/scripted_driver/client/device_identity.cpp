/*
 * Compares what a running device plug-in says of itself, and what its built file's metadata says,
 * with the expected identity. Each check yields a text that is empty on a match, and the caller
 * gets the first text that is not, so an empty result means that every check passed.
 */
#include "device_identity.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <utilities/tools/d_utilities_versions.h>

#include <QPluginLoader>

namespace StationTest {

namespace {

// Both values must have the same type T, which needs == and a QDebug operator. With true against
// false, "the pass-through" gives "the pass-through is true instead of false".
template<typename T>
QString mismatch(const char *what, const T &actual, const T &expected)
{
    if (actual == expected)
        return QString();
    QString text;
    QDebug(&text) << what << "is" << actual << "instead of" << expected;
    return text;
}

} // namespace

QString deviceIdentityMismatch(DAbstractPlugin *instance, const QString &pluginFile, const DeviceIdentity &expected)
{
    if (!instance)
        return QStringLiteral("no instance");
    const QPluginLoader loader(pluginFile);
    bool typeNameFound = false;
    const QVariant typeName = instance->getProperty(QStringLiteral("typeName"), &typeNameFound);
    // The whole list is built before it is searched, so every getter runs even after a mismatch.
    // The command lists compare in order, and the metadata is read from the file without loading
    // it again.
    const QStringList mismatches {
        mismatch("the plug-in id", instance->pluginUuid(), expected.pluginId),
        mismatch("the name", instance->pluginName(), expected.name),
        mismatch("the type", int(instance->pluginType()), 0x44657669),
        mismatch("the version", instance->pluginVersion(),
            versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.'))),
        mismatch("the pass-through", instance->isBypass(), expected.bypass),
        mismatch("the typeName found", typeNameFound, true),
        mismatch("the typeName", typeName.toString(), QString()),
        mismatch("the commands", instance->commandNames(), expected.commands),
        mismatch("the IID", loader.metaData().value(QStringLiteral("IID")).toString(), expected.iid),
        mismatch("the class name", loader.metaData().value(QStringLiteral("className")).toString(), expected.className),
    };
    for (const QString &text : mismatches)
        if (!text.isEmpty())
            return text;
    return QString();
}

} // namespace StationTest
