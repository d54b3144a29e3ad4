/*
 * Feeds UserText::filled() identifiers and values, and compares the text it makes from an
 * installed French translation. The rows cover the order of places, values that look like places,
 * and counts of values and places that differ.
 */
#include <utilities/ui/user_text.h>

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QTranslator>
#include <test_support/tree_paths.h>

// A translated text filled with its values, and the values kept when no
// translation knows the identifier.
class TestUserText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void valuesTakeTheirPlaces_data();
    void valuesTakeTheirPlaces();

private:
    // A member, because the application keeps only a pointer to an installed translator.
    QTranslator m_translator;
};

void TestUserText::initTestCase()
{
    QVERIFY(m_translator.load(QDir(StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER)))
                                  .filePath("user_text_messages.qm")));
    QCoreApplication::installTranslator(&m_translator);
}

void TestUserText::valuesTakeTheirPlaces_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("text");
    QTest::newRow("in order") << QByteArray("Test_File__1_on__2") << QStringList { "a.pdf", "usb" }
                              << "Fichier a.pdf sur usb";
    // The places are numbered, so the translation may use the second value first.
    QTest::newRow("the translation's own order")
        << QByteArray("Test_Swapped__1__2") << QStringList { "one", "two" } << "two puis one";
    // A value is never read for places: a file name holding "%2" stays as it is.
    QTest::newRow("a value holding a place") << QByteArray("Test_File__1_on__2") << QStringList { "50%2.pdf", "usb" }
                                             << "Fichier 50%2.pdf sur usb";
    // A value without a place is added at the end after a space, so the reason "in use" is not
    // lost.
    QTest::newRow("more values than places")
        << QByteArray("Test_One_place") << QStringList { "8080", "in use" } << "Le port 8080 est occupé in use";
    // The identifier stands in for the text and the value follows it.
    QTest::newRow("no translation") << QByteArray("Test_Unknown__1") << QStringList { "8080" } << "Test_Unknown__1 8080";
    // With nothing to fill it, the place stays visible as %1.
    QTest::newRow("no values") << QByteArray("Test_One_place") << QStringList() << "Le port %1 est occupé";
}

void TestUserText::valuesTakeTheirPlaces()
{
    QFETCH(QByteArray, id);
    QFETCH(QStringList, values);
    // Compares with the row's "text" column.
    QTEST(UserText::filled(id.constData(), values), "text");
}

QTEST_GUILESS_MAIN(TestUserText)
#include "tst_user_text.moc"
