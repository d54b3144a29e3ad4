#pragma once

#include <configuration/d_be_configuration.h>

#include <QCoreApplication>

namespace StationTest {

/*!
 * The station's configuration object over the start-up settings in place,
 * made on the first call (null when it could not be) and the same object
 * after; the one made here is deleted as the application object goes.
 *
 * The station deletes its configuration at shutdown; a test program that
 * left it alive would have the synchronisation's threads run past main()
 * and reach their database once Qt is gone, a crash at exit on a loaded
 * machine. Deleting it with the application, not with a fixture, keeps the
 * object that QML and the pages of every test case hold for the whole
 * program. Header only: the test links the configuration library.
 */
inline DBeConfiguration *stationConfiguration()
{
    if (DBeConfiguration *existing = DBeConfiguration::getInstance())
        return existing;
    DBeConfiguration *made = DBeConfiguration::initInstance(nullptr);
    if (made)
        qAddPostRoutine([] { delete DBeConfiguration::getInstance(); });
    return made;
}

} // namespace StationTest
