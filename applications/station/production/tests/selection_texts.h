#pragma once

#include <QCoreApplication>
#include <QTranslator>
#include <test_support/tree_paths.h>

namespace PanelTest {

/*!
 * The default English of the selection panels' texts, installed for the
 * test process so that a test reads what an operator reads (the program
 * ships no translation of its own here: a bare identifier would show).
 */
inline bool installSelectionTexts()
{
    static QTranslator translator;
    static const bool loaded = translator.load(QStringLiteral("selection_texts"),
                                   StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER)))
        && QCoreApplication::installTranslator(&translator);
    return loaded;
}

} // namespace PanelTest
