// The demo's station folder made in each of the station's languages: the
// configuration's language, and the names the demo gives its station, its
// users, its elements with their parameters and channels, and its sequence,
// in the station's own words of that language; the identifiers and values
// every file and peer reads stay the same.
#include "demo_station_folder.h"
#include "demo_texts.h"

#include <utilities/json/json_tools.h>
#include <test_support/station_texts.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using StationDemo::DemoStationFolder;
using StationDemo::DemoTexts;

namespace {

// Reports no read failure itself: the object starts out empty, and values missing from it make the
// caller's comparisons fail.
QJsonObject readObject(const QString &path)
{
    QJsonObject object;
    JsonTools::readFile(path, object);
    return object;
}

//! The names of the entries of \a entries, by id.
QMap<QString, QString> namesById(const QJsonArray &entries)
{
    QMap<QString, QString> names;
    // A repeated id keeps the name of its last entry, and entries without an id all land under the
    // empty key.
    for (const QJsonValue &entry : entries)
        names.insert(entry.toObject().value(QStringLiteral("id")).toString(),
                     entry.toObject().value(QStringLiteral("name")).toString());
    return names;
}

} // namespace

class TestDemoStationFolder : public QObject
{
    Q_OBJECT

private slots:
    void theStationIsMadeInItsLanguage_data();
    void theStationIsMadeInItsLanguage();
};

// Qt Test calls this first, then runs the test function once per row. Column names and types must
// match the QFETCH lines there, and each row must stream its values in the order the columns are
// declared.
void TestDemoStationFolder::theStationIsMadeInItsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("sequenceName");

    // Plain literals streamed into a QString column are read as UTF-8, which keeps the accents of
    // the French row intact.
    QTest::newRow("English") << "en_GB" << "Demo station" << "Quendo controller" << "Host" << "Serial number"
                             << "Program selection" << "Demo operator" << "demo-bracket";
    QTest::newRow("French") << "fr_FR" << "Poste de démo" << "Contrôleur Quendo" << "Hôte" << "Numéro de série"
                            << "Choix du programme" << "Opérateur de démo" << "équerre-de-démo";
}

// Prepares a complete folder for the row's language, then reads the written files back from disk.
// A failed check returns at once, so later steps may rely on earlier ones.
void TestDemoStationFolder::theStationIsMadeInItsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, station);
    QFETCH(QString, device);
    QFETCH(QString, host);
    QFETCH(QString, serialNumber);
    QFETCH(QString, channel);
    QFETCH(QString, operatorName);
    QFETCH(QString, sequenceName);

    // A new directory for each row: nothing prepared in one language is there when the next one
    // starts.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    DemoStationFolder folder(root.path());
    folder.setLanguage(language);
    DemoTexts texts;
    QString error;
    // The helper gives the path of the file, while install() takes a folder and appends the file
    // name itself, so only the directory part is passed. This comes before prepare(), which needs
    // the translator in place to write translated names.
    QVERIFY2(texts.install(language, &error, QFileInfo(StationTest::stationTextsFile(language)).absolutePath()),
             qPrintable(error));
    QVERIFY2(folder.prepare(5020, &error), qPrintable(error));
    QCOMPARE(folder.preparedLanguage(), language);

    const QJsonObject configuration = readObject(folder.configurationDirectory() + QStringLiteral("/config_system.json"));
    QCOMPARE(configuration.value(QStringLiteral("regionalSettings")).toObject().value(QStringLiteral("language")).toString(),
             language);
    QCOMPARE(configuration.value(QStringLiteral("general")).toObject().value(QStringLiteral("workplace_name")).toString(),
             station);
    // The operator is expected as the first user. With an empty list, at(0) gives an undefined
    // value, which reads as an empty name and fails the comparison rather than crashing.
    QCOMPARE(configuration.value(QStringLiteral("users")).toArray().at(0).toObject().value(QStringLiteral("name")).toString(),
             operatorName);

    // The elements are stored as an object, so they are indexed again by their displayed name, the
    // one thing the row knows of them.
    QMap<QString, QJsonObject> byName;
    for (const QJsonValue &element : readObject(folder.configurationDirectory() + QStringLiteral("/elements.json"))
                                         .value(QStringLiteral("elements")).toObject())
        byName.insert(element.toObject().value(QStringLiteral("name")).toString(), element.toObject());
    // T1 and Modbus TCP are literals because they read the same in both languages. Checking all
    // four names first lets a failure list the names actually found, instead of showing up below
    // as empty parameters.
    QVERIFY2(byName.contains(station) && byName.contains(device) && byName.contains(QStringLiteral("T1"))
                 && byName.contains(QStringLiteral("Modbus TCP")),
             qPrintable(QStringList(byName.keys()).join(QLatin1String(", "))));
    // The names are the station's words; what the station reads of them stays the same.
    const QMap<QString, QString> driverParameters = namesById(byName.value(QStringLiteral("Modbus TCP")).value(QStringLiteral("parameters")).toArray());
    QCOMPARE(driverParameters.value(QStringLiteral("host")), host);
    QCOMPARE(namesById(byName.value(QStringLiteral("T1")).value(QStringLiteral("parameters")).toArray()).value(QStringLiteral("serialNumber")),
             serialNumber);
    QCOMPARE(namesById(byName.value(device).value(QStringLiteral("channels")).toArray()).value(QStringLiteral("presetChangeV2")),
             channel);

    const QStringList sequences = QDir(folder.sequencesDirectory()).entryList({ QStringLiteral("*.seq") }, QDir::Files);
    QCOMPARE(sequences.size(), 1);
    // The French row expects a file starting with "DEMO_1_équerre-de-démo_". The closing
    // underscore makes the name match whole: "demo-brackets" would not pass for "demo-bracket".
    // What follows it is left unchecked.
    QVERIFY2(sequences.constFirst().startsWith(QStringLiteral("DEMO_1_") + sequenceName + QLatin1Char('_')),
             qPrintable(sequences.constFirst()));
}

// The macro creates the application object before the tests run; without one, the translator could
// not be installed.
QTEST_MAIN(TestDemoStationFolder)
#include "tst_demo_station_folder.moc"
