#pragma once

#include <QString>
#include <QTranslator>

namespace StationDemo {

/*!
 * The station's own texts of one language, installed for the demo while
 * the object lives: the demo names its station, its elements and its
 * sequence with the station's words, in the language the station will
 * speak. The file is the one the station loads, found as the station finds
 * its languages ("translations/stationapp_<code>.qm" beside the program, or
 * in the installed data folder).
 */
class DemoTexts
{
public:
    DemoTexts() = default;
    ~DemoTexts();
    DemoTexts(const DemoTexts &) = delete;
    DemoTexts &operator=(const DemoTexts &) = delete;

    /*!
     * Installs the texts of \a language ("en_GB", "fr_FR") from \a folder,
     * the station's when empty; false, with \a error, when its file does
     * not load.
     */
    bool install(const QString &language, QString *error, const QString &folder = QString());

private:
    QTranslator m_translator;
    bool m_installed = false;
};

} // namespace StationDemo
