// The checks of the screen walk on views made up for them: a survey as the
// UI automation channel writes it and a picture drawn with QPainter, so
// that each kind of fault is shown to be found, and its look-alikes that
// are none to be left alone.
#include "screen_check.h"
#include "screen_language.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using StationTest::ScreenCheck;
using StationTest::ScreenLanguage;
using StationTest::ScreenSurvey;

namespace {

// Size shared by the surveys, the default clips and the pictures. The tests place things with
// literal numbers chosen against 800 × 600, such as a button reaching down to 620, so a change
// here means going over those too.
const QSize c_window(800, 600);

// A rectangle in the survey's form: left, top, width, height. The last two are sizes, not the
// right and bottom edges.
QJsonArray rect(int x, int y, int w, int h)
{
    return QJsonArray { x, y, w, h };
}

// A text with nothing wrong about its place: "rect" equals "box" and the clip is the whole window.
// A test that needs a disabled text or a glyph inserts that key into the returned object.
QJsonObject text(const QString &shown, const QJsonArray &where, int order, const QString &path = QStringLiteral("page/label"))
{
    return QJsonObject { { QStringLiteral("text"), shown }, { QStringLiteral("kind"), QStringLiteral("text") },
        { QStringLiteral("rect"), where }, { QStringLiteral("box"), where },
        { QStringLiteral("clip"), rect(0, 0, c_window.width(), c_window.height()) }, { QStringLiteral("order"), order },
        { QStringLiteral("path"), path } };
}

// A control that nothing covers or overlaps. Tests add "hitPath", "hitRect", "hitLayer" or
// "overlaps" to describe what lies over it, since these are given to the check as survey data.
QJsonObject control(const QString &path, const QJsonArray &where, int order)
{
    return QJsonObject { { QStringLiteral("rect"), where },
        { QStringLiteral("clip"), rect(0, 0, c_window.width(), c_window.height()) }, { QStringLiteral("order"), order },
        { QStringLiteral("path"), path }, { QStringLiteral("type"), QStringLiteral("QQuickMouseArea") } };
}

// Puts the parts into one view. Parts left out become empty arrays rather than missing keys, and
// "covers" is empty in each survey made here.
QJsonObject survey(const QJsonArray &texts, const QJsonArray &controls = {}, const QJsonArray &lists = {},
    const QJsonArray &popups = {})
{
    return QJsonObject { { QStringLiteral("size"), QJsonArray { c_window.width(), c_window.height() } },
        { QStringLiteral("texts"), texts }, { QStringLiteral("covers"), QJsonArray() },
        { QStringLiteral("controls"), controls }, { QStringLiteral("lists"), lists }, { QStringLiteral("popups"), popups } };
}

//! A picture of \a background with "Ag" written in \a ink inside \a area.
QImage picture(const QColor &background, const QColor &ink, const QRect &area)
{
    QImage image(c_window, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    QFont font;
    // The font is as tall as the area, so that the ink takes up a good share of the pixels that
    // the contrast is read from.
    font.setPixelSize(area.height());
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Agenda"));
    return image;
}

// An all-white picture for the checks whose outcome rests on the survey alone. It holds no ink, so
// it is of no use for a contrast test.
QImage plain()
{
    QImage image(c_window, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Keeps what stands before the first colon of each fault, so "outside: ..." becomes "outside".
// There is one entry per fault, duplicates included, so comparing the list also checks how many
// faults were found.
QStringList kinds(const QStringList &faults)
{
    QStringList found;
    for (const QString &fault : faults)
        found.append(fault.section(QLatin1Char(':'), 0, 0));
    return found;
}

bool write(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // WriteOnly empties an existing file first, so writing the same path again for the next data
    // row leaves no remains. A partial write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

} // namespace

class TestScreenCheck : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in "_data": that one fills the
    // table, then the test runs once per row. Renaming one of the two without the other breaks the
    // pair.
    void contrastIsReadFromThePicture_data();
    void contrastIsReadFromThePicture();
    void contrastLeavesDisabledAndDimmedTextsAlone();
    void developerFormats_data();
    void developerFormats();
    void controlsOutsideCoveredOrStacked();
    void emptyListsSayWhy();
    void popupsShowAWayBack_data();
    void popupsShowAWayBack();
    void languageOfTheTexts_data();
    void languageOfTheTexts();
    void decimalMarks_data();
    void decimalMarks();

private:
    // Builds the word lists anew at each call, from files written into m_folder.
    ScreenLanguage language(const QString &code);
    // One folder for the whole run, as Qt Test calls all slots on the same object. It is deleted
    // with its contents when that object goes.
    QTemporaryDir m_folder;
};

void TestScreenCheck::contrastIsReadFromThePicture_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<bool>("faulty");
    // By the WCAG formula this pair has a ratio of about 1.4:1, and the next two rows about 1.7:1
    // and 3.0:1. The blue and white pair of the last two rows has about 9:1.
    QTest::newRow("white on pale blue") << QColor("#c9dbec") << QColor(Qt::white) << true;
    QTest::newRow("dim blue on blue") << QColor("#134980") << QColor("#426d99") << true;
    QTest::newRow("grey on charcoal") << QColor("#373737") << QColor("#808080") << true;
    QTest::newRow("blue on white") << QColor(Qt::white) << QColor("#134980") << false;
    // The pair of the row above with its colours swapped: light on dark has to pass as dark on
    // light does.
    QTest::newRow("white on blue") << QColor("#134980") << QColor(Qt::white) << false;
}

void TestScreenCheck::contrastIsReadFromThePicture()
{
    QFETCH(QColor, background);
    QFETCH(QColor, ink);
    QFETCH(bool, faulty);
    // Must stay equal to the rectangle given to the survey below. The check looks for the ink
    // where the survey says the text is, so a picture drawn elsewhere would show it bare
    // background.
    const QRect area(100, 100, 200, 30);
    const ScreenCheck check(ScreenSurvey::fromJson(survey({ text(QStringLiteral("Agenda"), rect(100, 100, 200, 30), 1) })),
        picture(background, ink, area));
    // contrasts() is compared as a whole, so exactly one fault is expected. faults() is only
    // searched for the kind, which leaves room for faults of other kinds.
    QCOMPARE(kinds(check.contrasts()), faulty ? QStringList { QStringLiteral("contrast") } : QStringList());
    QCOMPARE(kinds(check.faults()).contains(QStringLiteral("contrast")), faulty);
}

void TestScreenCheck::contrastLeavesDisabledAndDimmedTextsAlone()
{
    // The colours of the "white on pale blue" row, which is a fault for an ordinary text. What
    // keeps the two cases below free of faults is therefore the survey, not the picture.
    const QImage faint = picture(QColor("#c9dbec"), Qt::white, QRect(100, 100, 200, 30));
    QJsonObject disabled = text(QStringLiteral("Agenda"), rect(100, 100, 200, 30), 1);
    disabled.insert(QStringLiteral("enabled"), false);
    QVERIFY(ScreenCheck(ScreenSurvey::fromJson(survey({ disabled })), faint).contrasts().isEmpty());
    // Under the dim of a modal popup drawn after it.
    const QJsonObject popup { { QStringLiteral("rect"), rect(400, 300, 300, 200) }, { QStringLiteral("order"), 5 },
        { QStringLiteral("name"), QStringLiteral("dialog") }, { QStringLiteral("modal"), true },
        { QStringLiteral("dim"), true }, { QStringLiteral("path"), QStringLiteral("dialog") } };
    // The text has order 1 and the popup order 5. The popup spans 400 to 700 across and the text
    // ends at 300, so they do not touch: the dim alone has to excuse the text.
    const QJsonObject below = text(QStringLiteral("Agenda"), rect(100, 100, 200, 30), 1);
    QVERIFY(ScreenCheck(ScreenSurvey::fromJson(survey({ below }, {}, {}, { popup })), faint).contrasts().isEmpty());
}

void TestScreenCheck::developerFormats_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("developer");
    QTest::newRow("class prefix") << QStringLiteral("DTracesManager: SyslogClient not initialized") << true;
    QTest::newRow("decorations") << QStringLiteral("[-- << WORKSPACE >> --] : The device answered") << true;
    QTest::newRow("QUuid") << QStringLiteral("The device QUuid({0eb8e97a-039a-4b7e-bded-1d884bf23202}) answered") << true;
    QTest::newRow("bare uuid") << QStringLiteral("0eb8e97a-039a-4b7e-bded-1d884bf23202") << true;
    // Has no punctuation to give it away, only the capitals inside the word. "mTLS" in a row below
    // has a similar shape and must pass.
    QTest::newRow("register name") << QStringLiteral("currentPresetV2") << true;
    QTest::newRow("scope") << QStringLiteral("Workspace::load failed") << true;
    QTest::newRow("Qt dump") << QStringLiteral("QVariant(int, 3)") << true;
    QTest::newRow("words") << QStringLiteral("Serial number: BR-0001") << false;
    QTest::newRow("protocol") << QStringLiteral("MQTT: connected, mTLS") << false;
    QTest::newRow("folder address") << QStringLiteral("int://toolBackups") << false;
    QTest::newRow("time") << QStringLiteral("Started at 05:01") << false;
    // The "::" of an IPv6 address looks like the scope operator of "Workspace::load". The last row
    // holds both, so that an address does not excuse the rest of its text.
    QTest::newRow("IPv6 addresses") << QStringLiteral("for localhost, fd00::2, ::1, 127.0.0.1") << false;
    // The random part of a temporary folder's name mixes small letters and capitals as an
    // identifier does, but stands inside a path.
    QTest::newRow("a folder's path") << QStringLiteral("Export folder: /tmp/walk-mdUUlf/data/certificates-export") << false;
    QTest::newRow("scope beside an address") << QStringLiteral("fd00::2 Workspace::load failed") << true;
}

void TestScreenCheck::developerFormats()
{
    QFETCH(QString, shown);
    QFETCH(bool, developer);
    // The rule is tried twice: directly on the string, then through a survey with that single
    // text, where a match must give exactly one entry.
    QCOMPARE(!ScreenCheck::developerFormat(shown).isEmpty(), developer);
    const ScreenCheck check(ScreenSurvey::fromJson(survey({ text(shown, rect(10, 10, 300, 20), 1) })), plain());
    QCOMPARE(check.developerTexts().size(), developer ? 1 : 0);
}

void TestScreenCheck::controlsOutsideCoveredOrStacked()
{
    // A button whose foot the window cuts.
    QStringList found = ScreenCheck(ScreenSurvey::fromJson(survey({}, { control(QStringLiteral("page/update"), rect(600, 560, 150, 60), 1) })),
        plain()).controlPlaces();
    // The button starts at 560 and is 60 high, so it ends at 620, 20 pixels below the window's
    // 600. Across, it ends at 750 of 800, so only its foot is cut.
    QCOMPARE(kinds(found), QStringList { QStringLiteral("outside") });

    // A press in the middle of a list row reaches a square drawn over it.
    QJsonObject row = control(QStringLiteral("page/list/row"), rect(10, 500, 780, 40), 1);
    row.insert(QStringLiteral("hitPath"), QStringLiteral("page/corner"));
    // The row's middle is x = 10 + 780 / 2 = 400 and y = 500 + 40 / 2 = 520. The square spans 380
    // to 440 and 490 to 550, so it holds that point.
    row.insert(QStringLiteral("hitRect"), rect(380, 490, 60, 60));
    found = ScreenCheck(ScreenSurvey::fromJson(survey({}, { row })), plain()).controlPlaces();
    QCOMPARE(kinds(found), QStringList { QStringLiteral("covered") });
    // A popup over the whole page is no item over the row.
    row.insert(QStringLiteral("hitLayer"), true);
    // "hitPath" and "hitRect" are still set from the case above; "hitLayer" is the one difference
    // that turns the fault into none.
    QVERIFY(ScreenCheck(ScreenSurvey::fromJson(survey({}, { row })), plain()).controlPlaces().isEmpty());

    // A check box taller than its row reaches into the next one.
    QJsonObject box = control(QStringLiteral("page/list/row0/check"), rect(10, 100, 40, 40), 1);
    // The box runs from 100 to 140 and the next row's area starts at 130, so they share 10 pixels.
    // The neighbour is described only here and is not among the survey's controls.
    box.insert(QStringLiteral("overlaps"),
        QJsonArray { QJsonObject { { QStringLiteral("path"), QStringLiteral("page/list/row1/area") },
            { QStringLiteral("rect"), rect(10, 130, 780, 30) } } });
    found = ScreenCheck(ScreenSurvey::fromJson(survey({}, { box })), plain()).controlPlaces();
    QCOMPARE(kinds(found), QStringList { QStringLiteral("stacked") });
    // The key of the fault names both places.
    QVERIFY2(found.first().contains(QLatin1String("(page/list/row0/check at "))
            && found.first().contains(QLatin1String("(page/list/row1/area at ")),
        qPrintable(found.first()));
}

void TestScreenCheck::emptyListsSayWhy()
{
    const QJsonObject list { { QStringLiteral("rect"), rect(100, 100, 400, 300) },
        { QStringLiteral("clip"), rect(0, 0, 800, 600) }, { QStringLiteral("order"), 2 }, { QStringLiteral("count"), 0 },
        { QStringLiteral("path"), QStringLiteral("page/list") }, { QStringLiteral("header"), rect(100, 100, 400, 30) } };
    // Lies from 105 to 125, within the header's 100 to 130. A column title must not count as the
    // words that explain an empty list.
    const QJsonObject header = text(QStringLiteral("Name"), rect(110, 105, 100, 20), 3);
    QCOMPARE(kinds(ScreenCheck(ScreenSurvey::fromJson(survey({ header }, {}, { list })), plain()).emptyLists()),
        QStringList { QStringLiteral("empty list") });
    // Lies at 240, in the list's body below the header, and so counts as the explanation.
    const QJsonObject placeholder = text(QStringLiteral("No report yet"), rect(200, 240, 200, 20), 4);
    QVERIFY(ScreenCheck(ScreenSurvey::fromJson(survey({ header, placeholder }, {}, { list })), plain()).emptyLists().isEmpty());
    QJsonObject rows = list;
    // With a count of 3 the list is not empty, although no text stands in its body. The header is
    // kept, so the count is the only change from the faulty case.
    rows.insert(QStringLiteral("count"), 3);
    QVERIFY(ScreenCheck(ScreenSurvey::fromJson(survey({ header }, {}, { rows })), plain()).emptyLists().isEmpty());
}

void TestScreenCheck::popupsShowAWayBack_data()
{
    QTest::addColumn<QString>("controlPath");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<bool>("wayBack");
    // The case that must fail: neither the path nor the label speaks of closing. Each row after it
    // gives a single hint, in the path, the glyph or the label, so that each is shown to be enough
    // by itself.
    QTest::newRow("only a way on") << QStringLiteral("panel/newButton") << QStringLiteral("New") << QString() << false;
    QTest::newRow("close by name") << QStringLiteral("panel/closeButton") << QString() << QString() << true;
    QTest::newRow("cancel glyph") << QStringLiteral("panel/choiceButton1") << QString() << QStringLiteral("icon-cancel") << true;
    QTest::newRow("French words") << QStringLiteral("panel/choiceButton1") << QStringLiteral("Annuler") << QString() << true;
}

void TestScreenCheck::popupsShowAWayBack()
{
    QFETCH(QString, controlPath);
    QFETCH(QString, label);
    QFETCH(QString, glyph);
    QFETCH(bool, wayBack);
    const QJsonObject popup { { QStringLiteral("rect"), rect(100, 100, 600, 400) }, { QStringLiteral("order"), 1 },
        { QStringLiteral("name"), QStringLiteral("panel") }, { QStringLiteral("modal"), true },
        { QStringLiteral("dim"), true }, { QStringLiteral("path"), QStringLiteral("panel") } };
    QJsonArray texts;
    if (!label.isEmpty())
        texts.append(text(label, rect(510, 410, 80, 20), 4, controlPath));
    if (!glyph.isEmpty()) {
        // The face's path is below the control's, as for an icon drawn by a child item. The icon's
        // name goes into "glyph", apart from the text shown.
        QJsonObject face = text(QStringLiteral("x"), rect(510, 410, 30, 30), 4, controlPath + QStringLiteral("/glyphFace"));
        face.insert(QStringLiteral("glyph"), glyph);
        texts.append(face);
    }
    const ScreenSurvey seen
        = ScreenSurvey::fromJson(survey(texts, { control(controlPath, rect(500, 400, 150, 50), 3) }, {}, { popup }));
    // waysBack() lists popups that offer no way back, so an empty list means that one was found.
    QCOMPARE(ScreenCheck(seen, plain()).waysBack().isEmpty(), wayBack);
}

// Makes a small catalogue, a glossary and empty help folders, loads them for the language code,
// then adds the data words. The files must exist before load() reads them. The expected faults
// quote this catalogue's ids and words, so changing an entry can change a row's result.
ScreenLanguage TestScreenCheck::language(const QString &code)
{
    const QDir folder(m_folder.path());
    // One catalogue serves both language codes: its sources are the English texts and its
    // translations the French ones.
    write(folder.filePath(QStringLiteral("texts.ts")),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TS version=\"2.1\" language=\"fr_FR\"><context><name></name>\n"
        "<message id=\"Tool_Serial_number\"><source>Serial number</source><translation>Numéro de série</translation></message>\n"
        "<message id=\"Run_Serial\"><source>Serial number: %1</source><translation>Numéro de série : %1</translation></message>\n"
        "<message id=\"Host_Host\"><source>Host</source><translation>Hôte</translation></message>\n"
        "<message id=\"Driver_Driver\"><source>Driver settings</source><translation>Paramètres du pilote</translation></message>\n"
        "<message id=\"Skip\"><source>Skip the step</source><translation>Passer l'étape</translation></message>\n"
        "</context></TS>\n");
    write(folder.filePath(QStringLiteral("glossary.md")),
        "## Terms\n\n| English | French | Notes |\n|---|---|---|\n| tool | outil | |\n\n"
        "## Same in both languages\n\n- Message, Version, Configuration\n");
    folder.mkpath(QStringLiteral("help/en_GB"));
    folder.mkpath(QStringLiteral("help/fr_FR"));
    ScreenLanguage words;
    words.load(code, folder.filePath(QStringLiteral("texts.ts")), folder.filePath(QStringLiteral("glossary.md")),
        folder.filePath(QStringLiteral("help")));
    // Names that belong to no language. "Ada" is there for the row with "Adaptateur", which begins
    // with the same letters.
    words.addData({ QStringLiteral("BR-0001"), QStringLiteral("HYTORC"), QStringLiteral("HYTORC tool"),
        QStringLiteral("Tool link"), QStringLiteral("Ada") });
    return words;
}

void TestScreenCheck::languageOfTheTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("fault");
    QTest::newRow("French text") << QStringLiteral("fr_FR") << QStringLiteral("Numéro de série") << QString();
    QTest::newRow("French with data") << QStringLiteral("fr_FR") << QStringLiteral("Numéro de série : BR-0001") << QString();
    // The value put in place of %1 is itself a translation from the catalogue, so the whole text
    // is French.
    QTest::newRow("French filled with French") << QStringLiteral("fr_FR") << QStringLiteral("Numéro de série : Hôte")
                                               << QString();
    // The frame of the text is French and only the value filled in is English; the fault names the
    // words of the value alone.
    QTest::newRow("French filled with English") << QStringLiteral("fr_FR")
                                                << QStringLiteral("Numéro de série : the driver settings")
                                                << QStringLiteral("English (the, driver, settings), in no catalogue entry");
    // The word stands twice on the screen but is named once, in small letters.
    QTest::newRow("English label") << QStringLiteral("fr_FR") << QStringLiteral("Host > Host")
                                   << QStringLiteral("English (host), in no catalogue entry");
    // The whole text is the source of a catalogue entry, so the fault names that entry's id. The
    // same words inside a longer text, two rows up, give "in no catalogue entry".
    QTest::newRow("English catalogue text") << QStringLiteral("fr_FR") << QStringLiteral("Driver settings")
                                            << QStringLiteral("English (driver, settings), catalogue entry Driver_Driver");
    QTest::newRow("maker's reference") << QStringLiteral("fr_FR") << QStringLiteral("HYTORC Tool link") << QString();
    QTest::newRow("data inside a word") << QStringLiteral("fr_FR") << QStringLiteral("Adaptateur") << QString();
    QTest::newRow("names and addresses") << QStringLiteral("fr_FR") << QStringLiteral("PDF_RESULTS int://reports/pdf")
                                         << QString();
    QTest::newRow("shared words") << QStringLiteral("fr_FR") << QStringLiteral("Version Configuration") << QString();
    // Pairs of hexadecimal digits can spell short words, such as the French "de", and must not be
    // read as such.
    QTest::newRow("fingerprint") << QStringLiteral("en_GB") << QStringLiteral("1e:da:fe:b1:de:5b:be:87") << QString();
    QTest::newRow("English text") << QStringLiteral("en_GB") << QStringLiteral("Skip the step") << QString();
    // "Ravik" is in none of the lists and is not reported; only the word known as French is.
    QTest::newRow("French on English") << QStringLiteral("en_GB") << QStringLiteral("Paramètres Ravik")
                                       << QStringLiteral("French (paramètres), in no catalogue entry");
}

void TestScreenCheck::languageOfTheTexts()
{
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QFETCH(QString, fault);
    // The full message is compared, so its wording and the order of the words it lists are fixed
    // by the rows above.
    QCOMPARE(language(code).languageFault(shown), fault);
}

void TestScreenCheck::decimalMarks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("faulty");
    QTest::newRow("point in French") << QStringLiteral("fr_FR") << QStringLiteral("Couple : 10.10 Nm") << true;
    QTest::newRow("comma in French") << QStringLiteral("fr_FR") << QStringLiteral("Couple : 10,10 Nm") << false;
    // This row and the next two have several points between their digits, which makes them no
    // decimal number, unlike "10.10".
    QTest::newRow("version") << QStringLiteral("fr_FR") << QStringLiteral("1.0.2") << false;
    QTest::newRow("address") << QStringLiteral("fr_FR") << QStringLiteral("127.0.0.1") << false;
    QTest::newRow("date") << QStringLiteral("fr_FR") << QStringLiteral("05.01.2024") << false;
    QTest::newRow("comma in English") << QStringLiteral("en_GB") << QStringLiteral("Torque: 4,50") << true;
    // Three digits after the comma make it a thousands separator in English, whereas the two
    // digits of "4,50" in the row above make it a decimal comma.
    QTest::newRow("thousands") << QStringLiteral("en_GB") << QStringLiteral("1,000 runs") << false;
    QTest::newRow("point in English") << QStringLiteral("en_GB") << QStringLiteral("Torque: 4.50") << false;
}

void TestScreenCheck::decimalMarks()
{
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QFETCH(bool, faulty);
    QCOMPARE(!language(code).decimalFault(shown).isEmpty(), faulty);
}

// QTEST_MAIN rather than the guiless form: picture() draws text with QFont and QPainter, which
// need a GUI application object.
QTEST_MAIN(TestScreenCheck)
#include "tst_screen_check.moc"
