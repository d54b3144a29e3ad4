// The customer parameters' back-end over the files of a temporary station:
// config_ravik.json and exceptions.json in its configuration directory, the
// details images in its media directory, all read back from disk.
#include <station/configuration/be_config_ravik_parameters.h>

#include <station/configuration/tests/configuration_page_fixture.h>
#include <test_support/log_capture.h>
#include <test_support/working_folder.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

// Drives BeConfigRavikParameters against real files and checks the outcome in its getters, its
// signals, the log and the files it leaves. A station is started once for the whole run, and
// init() clears both JSON files and the details folder before each case. A case therefore writes
// its input first and only then loads a back-end, usually through loaded(), because edits work on
// what that load has read. Saved files are read back with readJson() and folders listed with
// fileNames(), so a save or a copy is judged by the disk and not by the back-end's own state.
// Imports and exports report through one signal that carries a success flag and a message.
class TestBeConfigRavikParameters : public ConfigurationPageFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase() { stopStation(); }

    // Qt Test finds the table of a test by the name of its slot plus "_data", so the two names
    // must change together.
    void loadsTheConfiguration_data();
    void loadsTheConfiguration();
    void loadsTheExceptionsAndSelectsTheFirstColumn();
    void saveWritesExactlyItsMembers();
    void failedWriteIsLoggedAndTheOtherFileWritten();

    void columnEdits_data();
    void columnEdits();
    void valueEdits();

    void importReplacesTheDetailsImages();
    void importFromTheDetailsFolderItselfKeepsThePictures();
    void importKeepsNamesStartingWithAColonInTheDetailsFolder();
    void importErrors_data();
    void importErrors();
    void exportKeepsExistingFiles();

    void inactiveEditorDoesNothing();

private:
    QString filePath(const QString &name) const { return QDir(configurationDirectory()).filePath(name); }
    void writeJson(const QString &name, const QByteArray &contents) const;
    QJsonObject readJson(const QString &name) const;
    //! A back-end loaded from the files as they are now.
    std::unique_ptr<BeConfigRavikParameters> loaded() const;
    // The folder name is also part of the messages expected by the import and export cases. The
    // path itself is compared as a string with detailsImagesPath(), so its spelling matters too.
    QString detailsFolder() const
    {
        return QDir(configuration()->mediaDirectoryPath()).absoluteFilePath(QStringLiteral("disjoncteurs"));
    }
    //! Writes \a names as small pictures into \a folder, made when missing.
    static void writeImages(const QString &folder, const QStringList &names);
    // Sorted by name, so a result can be compared with a literal list. Folders are left out, and a
    // folder that does not exist gives an empty list.
    static QStringList fileNames(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
};

void TestBeConfigRavikParameters::initTestCase()
{
    startStation();
    // With an empty media path detailsFolder() would resolve against the working directory, and
    // init() deletes that folder with all it holds. A failure here keeps Qt Test from running the
    // cases.
    QVERIFY(!configuration()->mediaDirectoryPath().isEmpty());
}

// Runs before each test function and also before each row of a data table, so rows cannot see each
// other's files.
void TestBeConfigRavikParameters::init()
{
    // Each case starts without the files, and without what they kept beside them.
    for (const QString &name : { BeConfigRavikParameters::c_configRavikFileName, BeConfigRavikParameters::c_exceptionsFileName }) {
        const QFileInfo file(filePath(name));
        // The pattern matches names that continue the file's own name after a dot, such as
        // "exceptions.json.x"; hidden ones are included.
        for (const QString &kept : file.absoluteDir().entryList({ file.fileName() + QStringLiteral(".*") }, QDir::Files | QDir::Hidden))
            QFile::remove(file.absoluteDir().filePath(kept));
        QFile::remove(file.filePath());
    }
    // The path can be a plain file, as the "blocked" row of importErrors() leaves it, or a folder.
    // Each of the two calls deals with one kind and does nothing to the other, and a missing path
    // is no error.
    QFile::remove(detailsFolder());
    QDir(detailsFolder()).removeRecursively();
}

// Writes the bytes as given, so contents that are not JSON can be tested too. A failed check in
// here leaves only this helper: the case is marked as failed but its code goes on.
void TestBeConfigRavikParameters::writeJson(const QString &name, const QByteArray &contents) const
{
    QFile file(filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), qint64(contents.size()));
}

// A file that is missing, cannot be opened or holds no JSON object gives an empty object, which
// then fails the comparison with a filled one.
QJsonObject TestBeConfigRavikParameters::readJson(const QString &name) const
{
    QFile file(filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Reads the files at the moment of the call, so whatever a case needs on disk must be written
// before. The true makes the editor active; inactiveEditorDoesNothing() shows what false does.
std::unique_ptr<BeConfigRavikParameters> TestBeConfigRavikParameters::loaded() const
{
    auto parameters = std::make_unique<BeConfigRavikParameters>();
    parameters->loadConfig(true);
    return parameters;
}

void TestBeConfigRavikParameters::writeImages(const QString &folder, const QStringList &names)
{
    QVERIFY(QDir().mkpath(folder));
    QImage image(4, 4, QImage::Format_RGB32);
    for (int i = 0; i < names.size(); ++i) {
        // The colour follows from the position in the list: the first picture has hue 0, the
        // second 30, the fifth 120, and the thirteenth would be 0 again. The same name at another
        // position is thus a different picture, which is how cases tell a replaced file from a
        // kept one.
        image.fill(QColor::fromHsv(i * 30 % 360, 200, 200));
        QVERIFY2(image.save(folder + QLatin1Char('/') + names.at(i)), qPrintable(names.at(i)));
    }
}

// The expected values false and 80 are those of a back-end that found nothing usable, so a row
// expecting them shows that the entry in the file was missing or not accepted.
void TestBeConfigRavikParameters::loadsTheConfiguration_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("mechanical");
    QTest::addColumn<int>("factor");

    QTest::newRow("mechanical") << QByteArray(R"({"workstation_mode": "mechanical", "control_torque_factor": 55})")
                                << true << 55;
    // The mode is matched with its case, so "Mechanical" does not count as mechanical.
    QTest::newRow("mode in another case") << QByteArray(R"({"workstation_mode": "Mechanical"})") << false << 80;
    // A number in quotes is not converted: "45" leaves the factor at 80, while the mode beside it
    // is still taken.
    QTest::newRow("factor as a text") << QByteArray(R"({"workstation_mode": "mechanical", "control_torque_factor": "45"})")
                                      << true << 80;
    // 0 is a valid factor and must not be mistaken for a missing one, which would give 80.
    QTest::newRow("factor 0") << QByteArray(R"({"workstation_mode": "electrical", "control_torque_factor": 0})")
                              << false << 0;
    // An empty array stands for no file at all, since the test then skips the writing.
    QTest::newRow("no file") << QByteArray() << false << 80;
    QTest::newRow("not JSON") << QByteArray("{ workstation_mode") << false << 80;
}

void TestBeConfigRavikParameters::loadsTheConfiguration()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, mechanical);
    QFETCH(int, factor);

    if (!file.isEmpty())
        writeJson(BeConfigRavikParameters::c_configRavikFileName, file);
    // Built by hand and not through loaded(), because the spies have to be connected before the
    // load sends its signals.
    BeConfigRavikParameters parameters;
    QSignalSpy modeChanges(&parameters, &BeConfigRavikParameters::isMecanicalModeChanged);
    QSignalSpy factorChanges(&parameters, &BeConfigRavikParameters::controlTorqueFactorChanged);
    QSignalSpy pathChanges(&parameters, &BeConfigRavikParameters::detailsImagesPathChanged);
    QCOMPARE(parameters.detailsImagesPath(), QString());

    parameters.loadConfig(true);

    QCOMPARE(parameters.isMecanicalMode(), mechanical);
    QCOMPARE(parameters.controlTorqueFactor(), factor);
    // Signals only for what changed.
    QCOMPARE(modeChanges.count(), mechanical ? 1 : 0);
    // The factor is 80 before the load, so 55 and 0 each send one signal, and the rows that end at
    // 80 send none.
    QCOMPARE(factorChanges.count(), factor != 80 ? 1 : 0);
    // The path goes from empty to the details folder in each row, whatever the configuration file
    // holds, even when there is none.
    QCOMPARE(pathChanges.count(), 1);
    QCOMPARE(parameters.detailsImagesPath(), detailsFolder());
}

// "B" holds a text and not a list. It still counts as a column, but one without values, so the
// selection of column 0 after the load shows an empty list.
void TestBeConfigRavikParameters::loadsTheExceptionsAndSelectsTheFirstColumn()
{
    writeJson(BeConfigRavikParameters::c_exceptionsFileName,
        R"({"b": ["x", 3, "y"], "B": "not a list", "a": ["one", "two"]})");
    const auto parameters = loaded();

    // The object's own key order: by code units, case-sensitive.
    QCOMPARE(parameters->exceptionsColumns(), (QStringList { "B", "a", "b" }));
    QCOMPARE(parameters->selectedColumn(), 0);
    QCOMPARE(parameters->selectedValue(), -1);
    QCOMPARE(parameters->exceptionsValues(), QStringList());

    parameters->setSelectedColumn(2);
    // The number 3 is shown as an empty text and not skipped, so "y" keeps index 2, its place in
    // the file's array.
    QCOMPARE(parameters->exceptionsValues(), (QStringList { "x", "", "y" }));
    QCOMPARE(parameters->getExceptionValue(2), QStringLiteral("y"));
    // Three values end at index 2, so 3 is the first index past them. Indexes outside the list
    // give an empty text, as -1 does for the column names.
    QCOMPARE(parameters->getExceptionValue(3), QString());
    QCOMPARE(parameters->getExceptionColumnName(1), QStringLiteral("a"));
    QCOMPARE(parameters->getExceptionColumnName(-1), QString());
}

void TestBeConfigRavikParameters::saveWritesExactlyItsMembers()
{
    writeJson(BeConfigRavikParameters::c_configRavikFileName,
        R"({"workstation_mode": "electrical", "control_torque_factor": 70, "legacy": true})");
    writeJson(BeConfigRavikParameters::c_exceptionsFileName, R"({"zone": ["kept", 7]})");
    const auto parameters = loaded();
    parameters->setIsMecanicalMode(true);
    parameters->setControlTorqueFactor(95);
    // Adding a column also selects it, so the value added next goes into "new" and not into
    // "zone".
    parameters->addExceptionColumn(QStringLiteral("new"));
    parameters->addExceptionValue(QStringLiteral(" v1 "));

    parameters->saveConfig();

    // The whole object is compared, so the "legacy" member of the file read must be gone after
    // saving. The members starting with # are written beside the values they belong to.
    const QJsonObject expected { { "workstation_mode", "mechanical" },
        { "#WORKSTATION_MODE", "^(electrical|mechanical)$" }, { "control_torque_factor", 95 },
        { "#CONTROL_TORQUE_FACTOR", "^(100|[1-9]?[0-9])$" } };
    QCOMPARE(readJson(BeConfigRavikParameters::c_configRavikFileName), expected);
    // The exceptions as they were read, with the edits.
    const QJsonObject exceptions { { "new", QJsonArray { "v1" } }, { "zone", QJsonArray { "kept", 7 } } };
    // The 7 is still a number: saving keeps the elements as they were read and does not write back
    // the texts shown for them. "v1" has lost its surrounding spaces.
    QCOMPARE(readJson(BeConfigRavikParameters::c_exceptionsFileName), exceptions);

    // And they load back as saved.
    const auto reloaded = loaded();
    QVERIFY(reloaded->isMecanicalMode());
    QCOMPARE(reloaded->controlTorqueFactor(), 95);
    QCOMPARE(reloaded->exceptionsColumns(), (QStringList { "new", "zone" }));
    // "new" sorts before "zone", so it is the column selected after the reload and its values are
    // the ones shown.
    QCOMPARE(reloaded->exceptionsValues(), QStringList { "v1" });
}

void TestBeConfigRavikParameters::failedWriteIsLoggedAndTheOtherFileWritten()
{
    // A folder where the file should be: it cannot be replaced.
    QVERIFY(QDir().mkpath(filePath(BeConfigRavikParameters::c_configRavikFileName)));
    const auto parameters = loaded();
    parameters->addExceptionColumn(QStringLiteral("zone"));
    StationTest::LogCapture log;

    parameters->saveConfig();

    QCOMPARE(log.count(QStringLiteral("Error writing RAVIK configuration file")), 1);
    QCOMPARE(log.count(QStringLiteral("Error writing RAVIK exceptions file")), 0);
    QVERIFY(QFileInfo(filePath(BeConfigRavikParameters::c_configRavikFileName)).isDir());
    // The exceptions are written although the other file failed. A column without values becomes
    // an empty array and is not dropped.
    QCOMPARE(readJson(BeConfigRavikParameters::c_exceptionsFileName),
        (QJsonObject { { "zone", QJsonArray() } }));
    // The state in memory stays.
    QCOMPARE(parameters->exceptionsColumns(), QStringList { "zone" });
    // init() removes this name only as a plain file, so the folder has to be taken away here, or
    // later cases could not write their configuration.
    QVERIFY(QDir(filePath(BeConfigRavikParameters::c_configRavikFileName)).removeRecursively());
}

// Each row gives the selection before the operations and the columns, selection and values
// expected after them. Columns are kept sorted by name, so adding or renaming one can move the
// others to new indexes.
void TestBeConfigRavikParameters::columnEdits_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("selectionBefore");
    // "add:<name>", "rename:<index>:<name>" or "remove:<index>", one after the other.
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QStringList>("values");

    // The values carry the name of their column, so the expected values show which column is
    // really selected and not just its index.
    const QByteArray four = R"({"a": ["a1"], "b": ["b1"], "c": ["c1", "c2"], "d": ["d1"]})";
    // The name is trimmed to "A", and the second call finds it in use: one column remains, and it
    // is selected.
    QTest::newRow("add trimmed, twice") << QByteArray() << -1 << QStringList { "add:  A  ", "add:  A  " }
                                        << QStringList { "A" } << 0 << QStringList();
    QTest::newRow("add blank") << four << 1 << QStringList { "add:   " } << QStringList { "a", "b", "c", "d" } << 1
                               << QStringList { "b1" };
    // "bb" sorts between "b" and "c", so the selection goes from 0 to 2, the place where the new
    // column landed.
    QTest::newRow("add selects the new column") << four << 0 << QStringList { "add:bb" }
                                                << QStringList { "a", "b", "bb", "c", "d" } << 2 << QStringList();
    // Removing the selected column moves the selection one up, from 2 to 1, which is "b".
    QTest::newRow("remove the selected at 2 of 4") << four << 2 << QStringList { "remove:2" }
                                                   << QStringList { "a", "b", "d" } << 1 << QStringList { "b1" };
    // There is nothing above index 0, so the selection stays there and now means "b", the column
    // that moved up.
    QTest::newRow("remove the selected first") << four << 0 << QStringList { "remove:0" }
                                               << QStringList { "b", "c", "d" } << 0 << QStringList { "b1" };
    QTest::newRow("remove after the selection") << four << 1 << QStringList { "remove:3" }
                                                << QStringList { "a", "b", "c" } << 1 << QStringList { "b1" };
    QTest::newRow("remove the last, selected") << four << 3 << QStringList { "remove:3" }
                                               << QStringList { "a", "b", "c" } << 2 << QStringList { "c1", "c2" };
    QTest::newRow("remove the only column") << QByteArray(R"({"a": ["a1"]})") << 0 << QStringList { "remove:0" }
                                            << QStringList() << -1 << QStringList();
    // Four columns end at index 3, so 4 is the first index that is refused; columns and selection
    // stay.
    QTest::newRow("remove out of range") << four << 1 << QStringList { "remove:4" }
                                         << QStringList { "a", "b", "c", "d" } << 1 << QStringList { "b1" };
    // The index stays, and the values follow the column now under it.
    QTest::newRow("remove before the selection") << four << 2 << QStringList { "remove:0" }
                                                 << QStringList { "b", "c", "d" } << 2 << QStringList { "d1" };
    // Renamed to "z", column "a" moves to the end. The selection follows it from 0 to 3, and its
    // values come along.
    QTest::newRow("rename moves the selection") << four << 0 << QStringList { "rename:0:z" }
                                                << QStringList { "b", "c", "d", "z" } << 3 << QStringList { "a1" };
    QTest::newRow("rename in place keeps the values") << four << 2 << QStringList { "rename:2: cc " }
                                                      << QStringList { "a", "b", "cc", "d" } << 2
                                                      << QStringList { "c1", "c2" };
    // A name in use is refused, so neither column is lost or merged into the other.
    QTest::newRow("rename to a used name") << four << 0 << QStringList { "rename:0:b" }
                                           << QStringList { "a", "b", "c", "d" } << 0 << QStringList { "a1" };
    // Only a renamed column that is itself selected takes the selection along. Here "a" becomes
    // "bz" and lands at index 1, "b" moves to 0, and the selection stays at 1, which now shows the
    // values of "bz".
    QTest::newRow("rename another column over the selection") << four << 1 << QStringList { "rename:0:bz" }
                                                              << QStringList { "b", "bz", "c", "d" } << 1
                                                              << QStringList { "a1" };
}

void TestBeConfigRavikParameters::columnEdits()
{
    QFETCH(QByteArray, file);
    QFETCH(int, selectionBefore);
    QFETCH(QStringList, operations);
    QFETCH(QStringList, columns);
    QFETCH(int, selection);
    QFETCH(QStringList, values);

    if (!file.isEmpty())
        writeJson(BeConfigRavikParameters::c_exceptionsFileName, file);
    const auto parameters = loaded();
    // Loading selects the first column by itself, so the row's own selection has to be set
    // afterwards.
    parameters->setSelectedColumn(selectionBefore);
    parameters->setSelectedValue(0);

    for (const QString &operation : operations) {
        // The colon separates the parts, so a column name in the table cannot contain one. Spaces
        // survive the split, which lets the rows test the trimming.
        const QStringList parts = operation.split(QLatin1Char(':'));
        if (parts.at(0) == QLatin1String("add"))
            parameters->addExceptionColumn(parts.at(1));
        else if (parts.at(0) == QLatin1String("rename"))
            parameters->updateExceptionColumn(parts.at(1).toInt(), parts.at(2));
        else
            parameters->removeExceptionColumn(parts.at(1).toInt());
    }

    QCOMPARE(parameters->exceptionsColumns(), columns);
    QCOMPARE(parameters->selectedColumn(), selection);
    QCOMPARE(parameters->exceptionsValues(), values);
}

void TestBeConfigRavikParameters::valueEdits()
{
    writeJson(BeConfigRavikParameters::c_exceptionsFileName, R"({"zone": ["a"]})");
    const auto parameters = loaded();
    QSignalSpy valueChanges(parameters.get(), &BeConfigRavikParameters::exceptionsValuesChanged);

    parameters->addExceptionValue(QStringLiteral(" b "));
    parameters->addExceptionValue(QStringLiteral("b"));
    parameters->addExceptionValue(QStringLiteral("  "));
    // Unlike column names, values may repeat. The blank one is dropped, so three calls give two
    // new values and two signals, and the selection is on the last one added.
    QCOMPARE(parameters->exceptionsValues(), (QStringList { "a", "b", "b" }));
    QCOMPARE(parameters->selectedValue(), 2);
    QCOMPARE(valueChanges.count(), 2);

    parameters->updateExceptionValue(0, QStringLiteral(" first "));
    // Three values end at index 2, so 3 is refused, and so is the blank text for index 1. The
    // selection stays at 0, where the first update put it.
    parameters->updateExceptionValue(3, QStringLiteral("beyond"));
    parameters->updateExceptionValue(1, QStringLiteral(" "));
    QCOMPARE(parameters->exceptionsValues(), (QStringList { "first", "b", "b" }));
    QCOMPARE(parameters->selectedValue(), 0);

    // The selection stays unless it passes the end.
    parameters->removeExceptionValue(1);
    QCOMPARE(parameters->exceptionsValues(), (QStringList { "first", "b" }));
    QCOMPARE(parameters->selectedValue(), 0);
    parameters->setSelectedValue(1);
    // The selected value was the last of two, so index 1 no longer exists and the selection falls
    // back to 0.
    parameters->removeExceptionValue(1);
    QCOMPARE(parameters->selectedValue(), 0);
    // Index 5 does nothing. The call after it removes the only value left, after which the
    // selection is -1.
    parameters->removeExceptionValue(5);
    parameters->removeExceptionValue(0);
    QCOMPARE(parameters->exceptionsValues(), QStringList());
    QCOMPARE(parameters->selectedValue(), -1);

    // Without a selected column, values go nowhere.
    parameters->setSelectedColumn(-1);
    // Cleared after the column is deselected, so that the count covers only the call that follows.
    valueChanges.clear();
    parameters->addExceptionValue(QStringLiteral("lost"));
    QCOMPARE(valueChanges.count(), 0);
    parameters->saveConfig();
    QCOMPARE(readJson(BeConfigRavikParameters::c_exceptionsFileName), (QJsonObject { { "zone", QJsonArray() } }));
}

void TestBeConfigRavikParameters::importReplacesTheDetailsImages()
{
    // "shared.png" is fifth here and third in the source, so the two differ in colour and the
    // comparison at the end shows which one remained.
    writeImages(detailsFolder(), { "old1.png", "old2.png", "old3.png", "old4.png", "shared.png" });
    QTemporaryDir source;
    QVERIFY(source.isValid());
    writeImages(source.path(), { "new1.png", "new2.jpg", "shared.png" });
    // Neither sub-folders nor hidden files come along.
    QVERIFY(QDir(source.path()).mkpath(QStringLiteral("sub")));
    writeImages(source.filePath(QStringLiteral("sub")), { "deep.png" });
    writeImages(source.path(), { ".hidden.png" });
    const auto parameters = loaded();
    QSignalSpy results(parameters.get(), &BeConfigRavikParameters::importExportOpResult);

    parameters->importDetailsImages(source.path());

    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toBool(), true);
    // Imports and exports share this success text; the number is that of the files copied.
    QCOMPARE(results.at(0).at(1).toString(),
        QStringLiteral("BeConfigRavikParameters_Exportation_succeeded_with_3_file_s"));
    // The "old" pictures are gone, so an import replaces the folder's contents and does not add to
    // them.
    QCOMPARE(fileNames(detailsFolder()), (QStringList { "new1.png", "new2.jpg", "shared.png" }));
    QCOMPARE(QImage(QDir(detailsFolder()).filePath("shared.png")), QImage(source.filePath("shared.png")));
}

// Qt takes a path that starts with a colon for a resource path. A bare name such as ":new.png"
// must therefore have its folder put in front as text to mean a file in that folder.
void TestBeConfigRavikParameters::importKeepsNamesStartingWithAColonInTheDetailsFolder()
{
    QTemporaryDir source;
    QVERIFY(source.isValid());
    writeImages(source.path(), { ":new.png" });
    const auto parameters = loaded();
    QSignalSpy results(parameters.get(), &BeConfigRavikParameters::importExportOpResult);
    StationTest::WorkingFolder working;
    QVERIFY(working.isValid());

    parameters->importDetailsImages(source.path());

    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toBool(), true);
    QCOMPARE(fileNames(detailsFolder()), QStringList { ":new.png" });
    QCOMPARE(working.strays(), QStringList());
}

// An import empties the details folder, so taking that folder as its source would delete the
// pictures it is about to copy. It has to be refused before anything is removed, and the
// comparison must see through the ".." and the trailing slash.
void TestBeConfigRavikParameters::importFromTheDetailsFolderItselfKeepsThePictures()
{
    writeImages(detailsFolder(), { "a.png", "b.png" });
    const auto parameters = loaded();
    QSignalSpy results(parameters.get(), &BeConfigRavikParameters::importExportOpResult);

    // The same folder by another spelling.
    parameters->importDetailsImages(detailsFolder() + QStringLiteral("/../disjoncteurs/"));

    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toBool(), false);
    QCOMPARE(results.at(0).at(1).toString(),
        QStringLiteral("BeConfigRavikParameters_Source_is_destination_disjoncteurs"));
    QCOMPARE(fileNames(detailsFolder()), (QStringList { "a.png", "b.png" }));
}

// The messages name only the last part of a path, such as "gone" or "disjoncteurs". With an empty
// source nothing follows the last underscore.
void TestBeConfigRavikParameters::importErrors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing source") << "missing" << "BeConfigRavikParameters_Details_image_folder_does_not_exist_gone";
    QTest::newRow("empty source") << "empty" << "BeConfigRavikParameters_Details_image_folder_does_not_exist_";
    QTest::newRow("details folder cannot be made")
        << "blocked" << "BeConfigRavikParameters_Failed_to_create_destination_path_disjoncteurs";
    QTest::newRow("a copy fails") << "copy" << "BeConfigRavikParameters_Failed_to_copy_1_file_s_b@3.png_from_source_to_disjoncteurs";
}

void TestBeConfigRavikParameters::importErrors()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The name of this folder is part of the message expected when a copy fails.
    const QString source = folder.filePath(QStringLiteral("source"));
    writeImages(source, { "a.png", "b@3.png" });
    QString sourcePath = source;
    if (kind == QLatin1String("missing")) {
        sourcePath = folder.filePath(QStringLiteral("gone"));
    } else if (kind == QLatin1String("empty")) {
        sourcePath.clear();
    } else if (kind == QLatin1String("blocked")) {
        // A file where the details folder should be.
        QVERIFY(QDir().mkpath(configuration()->mediaDirectoryPath()));
        // Opening the file for writing creates it, which is enough to keep a folder of that name
        // from being made. init() removes it before the next case.
        QFile blocker(detailsFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        // A folder of the same name as a picture cannot be replaced by it.
        QVERIFY(QDir().mkpath(QDir(detailsFolder()).filePath(QStringLiteral("b@3.png"))));
    }
    const auto parameters = loaded();
    QSignalSpy results(parameters.get(), &BeConfigRavikParameters::importExportOpResult);
    StationTest::LogCapture log;

    parameters->importDetailsImages(sourcePath);

    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toBool(), false);
    QCOMPARE(results.at(0).at(1).toString(), message);
    // The text sent with the signal is also logged, exactly once.
    QCOMPARE(log.count(message), 1);
    if (kind == QLatin1String("copy")) {
        // What was copied before the failure stays.
        QVERIFY(QFileInfo(QDir(detailsFolder()).filePath("a.png")).isFile());
    }
}

void TestBeConfigRavikParameters::exportKeepsExistingFiles()
{
    writeImages(detailsFolder(), { "a.png", "b.png", "c.png" });
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Neither "out" nor "pictures" exists yet, so the export has to make both.
    const QString destination = folder.filePath(QStringLiteral("out/pictures"));
    const auto parameters = loaded();
    QSignalSpy results(parameters.get(), &BeConfigRavikParameters::importExportOpResult);

    parameters->exportDetailsImages(destination);
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toBool(), true);
    QCOMPARE(results.at(0).at(1).toString(),
        QStringLiteral("BeConfigRavikParameters_Exportation_succeeded_with_3_file_s"));
    QCOMPARE(fileNames(destination), (QStringList { "a.png", "b.png", "c.png" }));

    // The second time every file is there already and stays as it was.
    writeImages(destination, { "b.png", "a.png" });
    // Written in reverse order, "a.png" now has the second colour and no longer equals the one in
    // the details folder, so overwriting it would show. It has to be read before the second
    // export.
    const QImage kept(QDir(destination).filePath("a.png"));
    parameters->exportDetailsImages(destination);
    QCOMPARE(results.count(), 2);
    QCOMPARE(results.at(1).at(0).toBool(), false);
    // "c.png" counts as a failure as well: it is there from the first export. An existing file is
    // never replaced, unlike in an import.
    QCOMPARE(results.at(1).at(1).toString(),
        QStringLiteral("BeConfigRavikParameters_Failed_to_copy_3_file_s_a.png, b.png, c.png_from_disjoncteurs_to_pictures"));
    QCOMPARE(QImage(QDir(destination).filePath("a.png")), kept);
    // The details folder is never emptied by an export.
    QCOMPARE(fileNames(detailsFolder()), (QStringList { "a.png", "b.png", "c.png" }));
}

void TestBeConfigRavikParameters::inactiveEditorDoesNothing()
{
    writeJson(BeConfigRavikParameters::c_configRavikFileName, R"({"workstation_mode": "mechanical"})");
    writeJson(BeConfigRavikParameters::c_exceptionsFileName, R"({"zone": ["a"]})");
    writeImages(detailsFolder(), { "a.png" });
    QTemporaryDir source;
    writeImages(source.path(), { "new.png" });
    BeConfigRavikParameters parameters;
    // A QSignalSpy cannot be copied and the list needs elements that can, hence the shared
    // pointers.
    QList<std::shared_ptr<QSignalSpy>> spies;
    const QMetaObject *meta = parameters.metaObject();
    // Starting at methodOffset() leaves out what is inherited, so only signals declared by the
    // back-end itself are watched.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            spies.append(std::make_shared<QSignalSpy>(&parameters, meta->method(i)));
    }
    // If the loop above found no signals, the check for silence below would pass without testing
    // anything.
    QVERIFY(spies.size() >= 8);

    // With false the load reads nothing: the file says mechanical, yet the mode stays off and the
    // details path empty. The calls that follow must do nothing either.
    parameters.loadConfig(false);
    parameters.addExceptionColumn(QStringLiteral("new"));
    parameters.updateExceptionColumn(0, QStringLiteral("other"));
    parameters.removeExceptionColumn(0);
    parameters.addExceptionValue(QStringLiteral("v"));
    parameters.updateExceptionValue(0, QStringLiteral("v"));
    parameters.removeExceptionValue(0);
    parameters.importDetailsImages(source.path());
    parameters.exportDetailsImages(source.path());
    parameters.saveConfig();

    for (const auto &spy : qAsConst(spies))
        QCOMPARE(spy->count(), 0);
    QVERIFY(!parameters.isMecanicalMode());
    QCOMPARE(parameters.exceptionsColumns(), QStringList());
    QCOMPARE(parameters.detailsImagesPath(), QString());
    QCOMPARE(parameters.getExceptionColumnName(0), QString());
    // A save that went through would have written the mode held in memory and added the # members.
    QCOMPARE(readJson(BeConfigRavikParameters::c_configRavikFileName),
        (QJsonObject { { "workstation_mode", "mechanical" } }));
    // An import would have replaced "a.png" by "new.png" here, and an export would have put
    // "a.png" into the source folder.
    QCOMPARE(fileNames(detailsFolder()), QStringList { "a.png" });
    QCOMPARE(fileNames(source.path()), QStringList { "new.png" });
}

// The class with Q_OBJECT is declared in this .cpp, so the .moc included below is needed to link,
// and its name has to follow that of the source file.
QTEST_MAIN(TestBeConfigRavikParameters)
#include "tst_be_config_ravik_parameters.moc"
