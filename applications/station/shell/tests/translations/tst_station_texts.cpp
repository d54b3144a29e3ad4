// The station's texts as a person reads them: every identifier the program,
// its libraries and its plug-ins translate has an English text written
// beside it in the sources and a finished French translation; no French
// entry is left without an identifier using it; a French text equal to its
// English one is made only of words the glossary keeps in both languages;
// the values a text is filled with keep their places in French; and the
// built files the program loads hold exactly those texts.
#include <test_support/station_texts.h>
#include <test_support/tree_paths.h>

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

const QStringList c_sourceRoots { QStringLiteral("applications"), QStringLiteral("libraries"),
    QStringLiteral("plugins"), QStringLiteral("platform") };
const QStringList c_sourceFilters { QStringLiteral("*.qml"), QStringLiteral("*.js"), QStringLiteral("*.cpp"),
    QStringLiteral("*.h") };

//! One message of an id-based translation file.
struct Message
{
    QString source;
    QString translation;
    QString type; // "unfinished", "obsolete", "vanished" or empty
};

//! The files that ship texts: the sources of the roots, tests and their fixtures left out.
QStringList shippedSources()
{
    QStringList files;
    for (const QString &root : c_sourceRoots) {
        QDirIterator it(StationTest::sourcePath(root), c_sourceFilters, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.contains(QLatin1String("/tests/")))
                files.append(path);
        }
    }
    files.sort();
    return files;
}

/*!
 * Every identifier the sources hand to qsTrId, qtTrId or QT_TRID_NOOP as a
 * literal (C++ pieces of a literal written one after the other joined),
 * with the first file naming it. An identifier built at run time from
 * pieces is not one: the code names each of its values with QT_TRID_NOOP
 * where it keeps them.
 */
QMap<QString, QString> identifiersInSources()
{
    static const QRegularExpression call(QStringLiteral("\\b(?:qsTrId|qtTrId|QT_TRID_NOOP)\\s*\\(\\s*"));
    static const QRegularExpression literal(QStringLiteral("\\G\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
    QMap<QString, QString> identifiers;
    for (const QString &path : shippedSources()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        auto calls = call.globalMatch(text);
        while (calls.hasNext()) {
            int at = calls.next().capturedEnd();
            QString identifier;
            for (QRegularExpressionMatch piece = literal.match(text, at); piece.hasMatch();
                 piece = literal.match(text, at)) {
                identifier += piece.captured(1);
                at = piece.capturedEnd();
            }
            if (!identifier.isEmpty() && !identifiers.contains(identifier))
                identifiers.insert(identifier, path.mid(StationTest::sourceTree().size() + 1));
        }
    }
    return identifiers;
}

//! The messages of the translation file \a path by identifier; empty when it does not read.
QMap<QString, Message> readTranslations(const QString &path, QString *error)
{
    QMap<QString, Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString identifier;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("message")) {
            identifier = xml.attributes().value(QLatin1String("id")).toString();
            message = Message();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            message.translation = xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            messages.insert(identifier, message);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

/*!
 * The identifiers the sources join to ": " and a value ("Serial number" +
 * ": " + the number), with the first file doing so.
 */
QMap<QString, QString> labelsJoinedToAColon()
{
    static const QRegularExpression joined(QStringLiteral(
        "\\b(?:qsTrId|qtTrId)\\(\\s*\"([^\"]+)\"\\s*\\)\\s*\\+\\s*(?:QStringLiteral\\(\\s*)?\": \""));
    QMap<QString, QString> labels;
    for (const QString &path : shippedSources()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        auto matches = joined.globalMatch(QString::fromUtf8(file.readAll()));
        while (matches.hasNext()) {
            const QString identifier = matches.next().captured(1);
            if (!labels.contains(identifier))
                labels.insert(identifier, path.mid(StationTest::sourceTree().size() + 1));
        }
    }
    return labels;
}

//! The words the glossary keeps the same in both languages, in lower case.
QSet<QString> wordsKeptInBothLanguages()
{
    QSet<QString> words;
    QFile file(StationTest::sourcePath(QStringLiteral(STATION_TRANSLATIONS_GLOSSARY_FILE)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return words;
    bool inList = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("## ")))
            inList = line.trimmed() == QLatin1String("## Same in both languages");
        else if (inList && line.startsWith(QLatin1String("- "))) {
            for (const QString &word : line.mid(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
                words.insert(word.trimmed().toLower());
        }
    }
    return words;
}

//! The words of \a text: its runs of letters.
QStringList wordsOf(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("[^\\W\\d_]+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList words;
    auto matches = word.globalMatch(text);
    while (matches.hasNext())
        words.append(matches.next().captured());
    return words;
}

//! The places \a text is filled at ("%1", "@2"), sorted, and its line breaks.
QStringList placesOf(const QString &text)
{
    static const QRegularExpression place(QStringLiteral("[%@]\\d+|\n"));
    QStringList places;
    auto matches = place.globalMatch(text);
    while (matches.hasNext())
        places.append(matches.next().captured());
    places.sort();
    return places;
}

QString report(const QStringList &lines)
{
    return QString::number(lines.size()) + QStringLiteral(" found:\n  ") + lines.join(QStringLiteral("\n  "));
}

} // namespace

class TestStationTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void everyIdentifierReadsInEnglish();
    void everyIdentifierHasItsFrenchText();
    void noFrenchTextIsLeftWithoutItsIdentifier();
    void frenchDiffersFromEnglishButForTheGlossaryWords();
    void frenchKeepsThePlacesOfTheValues();
    void frenchLabelsBeforeAColonEndWithANoBreakSpace();
    void theBuiltFrenchIsTheCommittedOne();
    void theEnglishFileSpellsTheSourcesOldTextsRight();
    void eachTextIsWrittenOnceBesideItsIdentifier();

private:
    QMap<QString, QString> m_identifiers;
    QMap<QString, Message> m_french;
    QTranslator m_englishFile;
    QTranslator m_frenchFile;
};

void TestStationTexts::initTestCase()
{
    m_identifiers = identifiersInSources();
    // A scan that finds next to nothing looks in the wrong place.
    QVERIFY2(m_identifiers.size() > 1000, qPrintable(QString::number(m_identifiers.size())));
    QString error;
    m_french = readTranslations(StationTest::sourcePath(QStringLiteral(STATION_TRANSLATIONS_TS_FILE)), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!m_french.isEmpty());
    QVERIFY2(m_englishFile.load(StationTest::stationTextsFile(QStringLiteral("en_GB"))),
        qPrintable(StationTest::stationTextsFile(QStringLiteral("en_GB"))));
    QVERIFY2(m_frenchFile.load(StationTest::stationTextsFile(QStringLiteral("fr_FR"))),
        qPrintable(StationTest::stationTextsFile(QStringLiteral("fr_FR"))));
}

// The English file is the sources' own texts: an identifier without a
// "//%" text beside it would reach the screen as itself.
void TestStationTexts::everyIdentifierReadsInEnglish()
{
    QStringList missing;
    for (auto it = m_identifiers.cbegin(); it != m_identifiers.cend(); ++it) {
        const QString text = m_englishFile.translate(nullptr, it.key().toUtf8().constData());
        if (text.isEmpty() || text == it.key())
            missing.append(it.key() + QStringLiteral("  (") + it.value() + QLatin1Char(')'));
    }
    QVERIFY2(missing.isEmpty(),
        qPrintable(QStringLiteral("identifiers without an English text (a \"//%\" comment before their first use) ")
            + report(missing)));
}

void TestStationTexts::everyIdentifierHasItsFrenchText()
{
    QStringList missing;
    for (auto it = m_identifiers.cbegin(); it != m_identifiers.cend(); ++it) {
        const auto french = m_french.constFind(it.key());
        if (french == m_french.cend())
            missing.append(it.key() + QStringLiteral(": not in stationapp_fr_FR.ts"));
        else if (french->translation.isEmpty() || !french->type.isEmpty())
            missing.append(it.key() + QStringLiteral(": translation ")
                + (french->type.isEmpty() ? QStringLiteral("empty") : french->type));
    }
    QVERIFY2(missing.isEmpty(),
        qPrintable(QStringLiteral("identifiers without a finished French text (run the update_translations target, "
                                  "then translate) ")
            + report(missing)));
}

// A dead entry: its identifier was renamed or removed from the sources.
void TestStationTexts::noFrenchTextIsLeftWithoutItsIdentifier()
{
    QStringList dead;
    for (auto it = m_french.cbegin(); it != m_french.cend(); ++it) {
        if (it.key().isEmpty())
            dead.append(QStringLiteral("a message without identifier: \"") + it->source + QLatin1Char('"'));
        else if (!m_identifiers.contains(it.key()))
            dead.append(it.key());
    }
    QVERIFY2(dead.isEmpty(),
        qPrintable(
            QStringLiteral("French entries no source uses (run the update_translations target) ") + report(dead)));
}

void TestStationTexts::frenchDiffersFromEnglishButForTheGlossaryWords()
{
    const QSet<QString> kept = wordsKeptInBothLanguages();
    QVERIFY2(!kept.isEmpty(), STATION_TRANSLATIONS_GLOSSARY_FILE);
    QStringList untranslated;
    for (auto it = m_french.cbegin(); it != m_french.cend(); ++it) {
        if (it->translation != it->source)
            continue;
        for (const QString &word : wordsOf(it->source)) {
            if (!kept.contains(word.toLower())) {
                untranslated.append(
                    it.key() + QStringLiteral(": \"") + it->source + QStringLiteral("\" (") + word + QLatin1Char(')'));
                break;
            }
        }
    }
    QVERIFY2(untranslated.isEmpty(),
        qPrintable(QStringLiteral("French texts left in English (translate them, or list the word in the "
                                  "glossary's \"Same in both languages\") ")
            + report(untranslated)));
}

// "%1", "@1" and line breaks are where the code puts its values and lines:
// one lost in French loses a number or a name on the screen.
void TestStationTexts::frenchKeepsThePlacesOfTheValues()
{
    QStringList moved;
    for (auto it = m_french.cbegin(); it != m_french.cend(); ++it) {
        if (it->translation.isEmpty())
            continue;
        const QStringList english = placesOf(it->source);
        const QStringList french = placesOf(it->translation);
        if (english != french)
            moved.append(it.key() + QStringLiteral(": ") + english.join(QLatin1Char(' ')) + QStringLiteral(" / ")
                + french.join(QLatin1Char(' ')));
    }
    QVERIFY2(
        moved.isEmpty(), qPrintable(QStringLiteral("places that differ between English and French ") + report(moved)));
}

// French puts a space before a colon, one that never breaks the line: a
// label the screens join to ": " ends in French with a no-break space, so
// that "Numéro de série" + ": " + "vm" reads "Numéro de série : vm".
void TestStationTexts::frenchLabelsBeforeAColonEndWithANoBreakSpace()
{
    const QMap<QString, QString> labels = labelsJoinedToAColon();
    // The maintenance page's serial number is one: a scan that misses it looks in the wrong place.
    QVERIFY2(labels.contains(QStringLiteral("MaintenanceSystemUpdate_serial_number")),
        qPrintable(QStringList(labels.keys()).join(QLatin1Char(' '))));
    QStringList glued;
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        const QString french = m_french.value(it.key()).translation;
        if (!french.endsWith(QChar(0x00a0)))
            glued.append(it.key() + QStringLiteral(" (") + it.value() + QStringLiteral("): \"") + french + QLatin1Char('"'));
    }
    QVERIFY2(glued.isEmpty(),
        qPrintable(QStringLiteral("French labels before \": \" that do not end with a no-break space ") + report(glued)));
    // As the program reads it.
    QCOMPARE(m_frenchFile.translate(nullptr, "MaintenanceSystemUpdate_serial_number") + QStringLiteral(": vm"),
        QStringLiteral("Numéro de série\u00a0: vm"));
}

void TestStationTexts::theBuiltFrenchIsTheCommittedOne()
{
    QStringList differing;
    for (auto it = m_french.cbegin(); it != m_french.cend(); ++it) {
        if (it->translation.isEmpty() || !it->type.isEmpty())
            continue;
        const QString built = m_frenchFile.translate(nullptr, it.key().toUtf8().constData());
        if (built != it->translation)
            differing.append(it.key() + QStringLiteral(": \"") + built + QLatin1Char('"'));
    }
    QVERIFY2(differing.isEmpty(), qPrintable(QStringLiteral("built French texts ") + report(differing)));
    // The English text of the program, not the identifier, in the English file.
    QCOMPARE(m_englishFile.translate(nullptr, "SelectUser_Login"), QStringLiteral("Login"));
    QCOMPARE(m_frenchFile.translate(nullptr, "SelectUser_Login"), QStringLiteral("Connexion"));
}

// A few texts stay in the sources as they were first written ("Mecanical",
// "Users settings"): the English file spells them right. Each correction is
// of the sources' text of today (the French file's source, which lupdate
// keeps current), so that a text changed since never keeps a stale one.
void TestStationTexts::theEnglishFileSpellsTheSourcesOldTextsRight()
{
    QString error;
    const QMap<QString, Message> corrections
        = readTranslations(StationTest::sourcePath(QStringLiteral(STATION_TRANSLATIONS_ENGLISH_TS_FILE)), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(corrections.contains(QStringLiteral("ConfigurationRavikParameters_Mechanical")));
    QStringList wrong;
    for (auto it = corrections.cbegin(); it != corrections.cend(); ++it) {
        const QString built = m_englishFile.translate(nullptr, it.key().toUtf8().constData());
        if (!m_identifiers.contains(it.key()) || it->source != m_french.value(it.key()).source
            || it->translation.isEmpty() || it->translation == it->source || !it->type.isEmpty() || built != it->translation)
            wrong.append(it.key() + QStringLiteral(": \"") + it->source + QStringLiteral("\" read \"") + built
                + QLatin1Char('"'));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("English corrections that do not hold ") + report(wrong)));
    // The sources keep their text; a person reads it spelt right.
    QCOMPARE(m_french.value(QStringLiteral("ConfigurationRavikParameters_Mechanical")).source, QStringLiteral("Mecanical"));
    QCOMPARE(m_englishFile.translate(nullptr, "ConfigurationRavikParameters_Mechanical"), QStringLiteral("Mechanical"));
    QCOMPARE(m_englishFile.translate(nullptr, "ProfilesEdition_halvo_ip"), QStringLiteral("Halvo Corvel IP address"));
}

/*
 * lupdate, the tool the build reads the texts with, gives each identifier
 * the "//%" text before its first call. It warns when a call has none,
 * when two calls of one identifier give different texts, when a text
 * stands where no call follows it, and when a text's quotes are not closed
 * on its line: each of these shows the wrong words, or the identifier, on
 * some screen.
 */
void TestStationTexts::eachTextIsWrittenOnceBesideItsIdentifier()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile list(folder.filePath(QStringLiteral("sources.lst")));
    QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Text));
    list.write(shippedSources().join(QLatin1Char('\n')).toUtf8() + '\n');
    list.close();

    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(STATION_LUPDATE),
        { QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("@") + list.fileName(),
            QStringLiteral("-ts"), folder.filePath(QStringLiteral("texts.ts")) });
    QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
    QCOMPARE(lupdate.exitCode(), 0);
    const QString output = QString::fromLocal8Bit(lupdate.readAll());

    static const QRegularExpression wrong(
        QStringLiteral("has no source|Contradicting source strings|Discarding unconsumed meta data|"
                       "Unterminated meta string"));
    QStringList problems;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (wrong.match(line).hasMatch())
            problems.append(line.trimmed().remove(StationTest::sourceTree() + QStringLiteral("/")));
    }
    QVERIFY2(problems.isEmpty(),
        qPrintable(QStringLiteral("texts lupdate cannot pair with their identifiers ") + report(problems)));
}

QTEST_GUILESS_MAIN(TestStationTexts)
#include "tst_station_texts.moc"
