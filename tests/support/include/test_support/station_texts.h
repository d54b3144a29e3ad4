#pragma once

#include <QString>

namespace StationTest {

/*!
 * The station's built text file of \a language ("en_GB", "fr_FR"): the
 * very file the program loads, made by the build from the sources and the
 * committed translations. A test target that reads it names it with
 * `station_test_uses_texts(<target>)`, so that the build makes it first.
 */
QString stationTextsFile(const QString &language);

/*!
 * Installs the station's texts of \a language into the application, as the
 * program does at start, so that the identifiers the code translates read
 * as a person reads them. Returns false when the file is missing or does
 * not load. Installing another language replaces the previous one.
 */
bool installStationTexts(const QString &language = QStringLiteral("en_GB"));

} // namespace StationTest
