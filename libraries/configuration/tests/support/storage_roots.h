#pragma once

#include <utilities/configuration/pre_configuration_management.h>

#include <QCoreApplication>
#include <QString>

namespace SysconfigTest {

/*!
 * Roots the station's storage (internal_storage, external_storage,
 * removable_storage, trash) in \a root and builds the start-up settings
 * from there. Returns whether the settings are usable.
 */
inline bool useStorageRoots(const QString &root)
{
    PreConfiguration::overrideDataStorageRootPath(root);
    PreConfiguration::init(QCoreApplication::instance());
    return PreConfiguration::m_instance.m_isValid;
}

} // namespace SysconfigTest
