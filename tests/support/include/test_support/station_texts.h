#pragma once

#include <QString>
#include <QTranslator>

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

/*!
 * The station's texts of \a language installed for as long as the object
 * lives, on top of whatever is installed: for one case of a test whose
 * other cases read the texts' identifiers. isLoaded() is false when the
 * file is missing or does not load.
 */
class ScopedStationTexts
{
public:
    explicit ScopedStationTexts(const QString &language);
    ~ScopedStationTexts();
    ScopedStationTexts(const ScopedStationTexts &) = delete;
    ScopedStationTexts &operator=(const ScopedStationTexts &) = delete;

    bool isLoaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};

} // namespace StationTest
