/*
 * Loads the application's compiled translations from the build tree and installs them, either
 * until the next successful call or for the life of a scoped object.
 */
#include <test_support/station_texts.h>
#include <test_support/tree_paths.h>

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

namespace StationTest {

QString stationTextsFile(const QString &language)
{
    return QDir(buildPath(QStringLiteral(STATION_TRANSLATIONS_QM_FOLDER)))
        .filePath(QStringLiteral("stationapp_%1.qm").arg(language));
}

bool installStationTexts(const QString &language)
{
    static QTranslator *installed = nullptr;
    auto *translator = new QTranslator(QCoreApplication::instance());
    // Loading comes before the old translator is removed, so a failed load leaves the earlier
    // language in place.
    if (!translator->load(stationTextsFile(language))) {
        delete translator;
        return false;
    }
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

// Installs only after a successful load. The initialiser uses m_translator, which must therefore
// be declared before m_loaded.
ScopedStationTexts::ScopedStationTexts(const QString &language)
    : m_loaded(m_translator.load(stationTextsFile(language)) && QCoreApplication::installTranslator(&m_translator))
{
}

ScopedStationTexts::~ScopedStationTexts()
{
    if (m_loaded)
        QCoreApplication::removeTranslator(&m_translator);
}

} // namespace StationTest
