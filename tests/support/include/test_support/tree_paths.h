#pragma once

#include <QString>

/*
 * Where the checkout and the build folder of the running test program are.
 *
 * No object compiled for a test holds a path of the checkout it was built
 * in: a test's compile definitions name files relative to the checkout or
 * to the build folder (STATION_TEST_SOURCE_FOLDER, STATIONAPP_FILE…, made
 * by station_test_paths() in cmake/StationTargets.cmake), the same in
 * every clone, so that another clone of the tree finds those objects in the
 * compiler cache. The two roots are found when the program runs: the build
 * folder holds a note naming its checkout, "station_source_tree.txt", in
 * the test program's own folder or one above it. A test therefore runs the
 * same from CTest and by hand, from any working folder.
 */
namespace StationTest {

//! The checkout the running test program was built from, as an absolute path.
QString sourceTree();

//! The build folder that holds the running test program, as an absolute path.
QString buildTree();

//! \a relative, a path below the checkout ("libraries/comm/tests/http_peer.py"), as an absolute path.
QString sourcePath(const QString &relative);

//! \a relative, a path below the build folder ("bin/stationapp"), as an absolute path.
QString buildPath(const QString &relative);

} // namespace StationTest
