/*
 * Loads one language's compiled translation file into a member translator and registers it with
 * the application, so that translated strings come out in that language until the object is
 * destroyed.
 */
#include "demo_texts.h"

#include <utilities/configuration/station_installation.h>

#include <QCoreApplication>
#include <QDir>

namespace StationDemo {

DemoTexts::~DemoTexts()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}

bool DemoTexts::install(const QString &language, QString *error, const QString &folder)
{
    const QString texts = folder.isEmpty() ? StationInstallation::dataFilePath(QStringLiteral("translations")) : folder;
    const QString file = QDir(texts).filePath(QStringLiteral("stationapp_%1.qm").arg(language));
    if (!m_translator.load(file)) {
        *error = QStringLiteral("the station's texts of %1 do not load from %2").arg(language, file);
        return false;
    }
    // The application keeps only a pointer to the translator, which is why the destructor must
    // unregister it.
    m_installed = QCoreApplication::installTranslator(&m_translator);
    if (!m_installed)
        *error = QStringLiteral("the station's texts of %1 cannot be installed").arg(language);
    return m_installed;
}

} // namespace StationDemo
