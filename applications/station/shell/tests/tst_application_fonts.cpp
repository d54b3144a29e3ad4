#include <station/shell/tests/font_fixture.h>
#include <station/shell/glyph.h>
#include <test_support/log_capture.h>

#include <utilities/ui/gui_engine.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QRawFont>
#include <QSet>
#include <QtTest>

using StationTest::LogCapture;

// The start-up's fonts step over fonts directories written by the test.
// The step makes the program's one glyph table, so each case runs in a
// process of its own (the build registers one test per case).
class TestApplicationFonts : public QObject
{
    Q_OBJECT

private:
    FontFixture m_fonts;

    bool writeIconFont()
    {
        return m_fonts.writeConfiguration("fontello", "icon-", FontFixture::someGlyphs())
            && m_fonts.copyFont("DejaVuSans.ttf", "fontello.ttf");
    }

    // The families of every font the process registered with the
    // application's fonts (the database hands out the ids in turn).
    static QSet<QString> registeredFamilies()
    {
        QSet<QString> families;
        for (int id = 0; id < 64; ++id) {
            for (const QString &family : QFontDatabase::applicationFontFamilies(id))
                families.insert(family);
        }
        return families;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fonts.isValid(), "needs a temporary directory and the fonts of fonts-dejavu-core");
    }

    void failsWithoutUsableGlyph()
    {
        const QJsonArray unusable { FontFixture::glyph("", 0xE82C), FontFixture::glyph("ok", -1),
            FontFixture::glyph("cancel", "59436") };
        QVERIFY(m_fonts.writeConfiguration("fontello", "icon-", unusable));
        QVERIFY(m_fonts.copyFont("DejaVuSansMono.ttf", "text/DejaVuSansMono.ttf"));
        const QString fontBefore = QGuiApplication::font().family();

        LogCapture log;
        QVERIFY(!loadApplicationsFonts(m_fonts.path()));
        const QList<LogCapture::Line> lines = log.linesContaining("Failure to load glyph font");
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().type, QtCriticalMsg);
        // A plain line: the message alone, without time, thread, object, file and line.
        QCOMPARE(lines.first().text, QStringLiteral("ERROR: Failure to load glyph font"));
        // Nothing else is done: no text font, no property.
        QCOMPARE(QGuiApplication::font().family(), fontBefore);
        QVERIFY(!Glyph::registerClass(m_fonts.path()));
    }

    // Every font file whose path holds "fontello" is the icon font's, also
    // below a directory of that name; the other one is the text font, and
    // the table reaches QML as glyphFont.
    void textFontsLeaveTheIconFont()
    {
        QVERIFY(writeIconFont());
        QVERIFY(m_fonts.copyFont("DejaVuSansMono.ttf", "titillium/DejaVuSansMono.ttf"));
        QVERIFY(m_fonts.copyFont("DejaVuSerif.ttf", "fontello-extra/DejaVuSerif.ttf"));
        QVERIFY(m_fonts.copyFont("DejaVuMathTeXGyre.ttf", "zfontello.ttf"));
        QVERIFY(m_fonts.writeFile("titillium/README.txt", "not a font"));
        QVERIFY(m_fonts.writeFile("titillium/broken.ttf", "not a font either"));

        QQmlApplicationEngine engine;
        GuiEngine guiEngine(&engine);
        QVERIFY(loadApplicationsFonts(m_fonts.path() + "/"));

        // Whatever order the directory lists them in, only the icon font
        // (as the table's font file) and the text font were registered.
        QCOMPARE(registeredFamilies(), (QSet<QString> { "DejaVu Sans", "DejaVu Sans Mono" }));
        QCOMPARE(QGuiApplication::font().family(), QStringLiteral("DejaVu Sans Mono"));
        auto *glyph = qobject_cast<Glyph *>(engine.rootContext()->contextProperty("glyphFont").value<QObject *>());
        QVERIFY(glyph);
        QCOMPARE(glyph->family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(glyph->fontName(), QStringLiteral("fontello"));
        QCOMPARE(glyph->code("icon-ok"), QString(QChar(0xE82C)));
    }

    void withoutTextFontTheFamilyIsEmpty()
    {
        QVERIFY(writeIconFont());
        QVERIFY(m_fonts.copyFont("DejaVuSerif.ttf", "fontello/DejaVuSerif.ttf"));

        LogCapture log;
        QVERIFY(loadApplicationsFonts(m_fonts.path()));
        QCOMPARE(QGuiApplication::font().family(), QString());
        // Without the GUI engine helper only the property is lost.
        QCOMPARE(log.count("Failure to get instance of GuiEngine"), 1);
        QCOMPARE(log.linesContaining("Failure to get instance of GuiEngine").first().type, QtCriticalMsg);
    }

    // A GUI engine helper without an engine costs only the property too.
    void invalidGuiEngineCostsOnlyTheProperty()
    {
        QVERIFY(writeIconFont());
        QVERIFY(m_fonts.copyFont("DejaVuSansMono.ttf", "text/DejaVuSansMono.ttf"));

        GuiEngine guiEngine(nullptr);
        LogCapture log;
        QVERIFY(loadApplicationsFonts(m_fonts.path()));
        const QList<LogCapture::Line> lines = log.linesContaining("GuiEngine instance is not valid");
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().type, QtCriticalMsg);
        QCOMPARE(log.count("Failure to get instance of GuiEngine"), 0);
        QCOMPARE(QGuiApplication::font().family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(Glyph::registerClass(QString())->code("icon-ok"), QString(QChar(0xE82C)));
    }

    // The program's own fonts, as the start-up loads them.
    void programResources()
    {
        LogCapture log;
        QVERIFY(loadApplicationsFonts(QStringLiteral(":/fonts/")));
        QVERIFY(!log.contains("ERROR:"));
        Glyph *glyph = Glyph::registerClass(QString());
        QVERIFY(glyph);
        QCOMPARE(glyph->fontsDirectory(), QStringLiteral(":/fonts"));
        QCOMPARE(glyph->fontName(), QStringLiteral("fontello"));
        QCOMPARE(glyph->family(), QStringLiteral("fontello_glyph"));
        QCOMPARE(QGuiApplication::font().family(), QStringLiteral("Titillium Web"));

        const QString ok = glyph->code("icon-ok");
        QCOMPARE(ok.size(), 1);
        const QRawFont iconFont(QStringLiteral(":/fonts/fontello.ttf"), 16);
        QVERIFY(iconFont.isValid());
        QVERIFY(iconFont.supportsCharacter(ok.at(0)));
        QCOMPARE(glyph->name(QString::number(ok.at(0).unicode(), 16)), QStringLiteral("icon-ok"));

        // Every name of the table is a character of its own in the font.
        QCOMPARE(glyph->names().size(), 381);
        QSet<QString> characters;
        for (const QString &name : glyph->names()) {
            const QString character = glyph->code(name);
            QVERIFY2(iconFont.supportsCharacter(character.at(0)), qPrintable(name));
            characters.insert(character);
        }
        QCOMPARE(characters.size(), 381);
    }

    // The table, loaded once, serves a second call as it is.
    void secondCallKeepsTheTable()
    {
        QVERIFY(writeIconFont());
        QVERIFY(loadApplicationsFonts(m_fonts.path()));
        Glyph *glyph = Glyph::registerClass(QStringLiteral("/elsewhere"));
        QVERIFY(glyph);
        QVERIFY(loadApplicationsFonts(m_fonts.path()));
        QCOMPARE(Glyph::registerClass(m_fonts.path()), glyph);
        QCOMPARE(glyph->fontsDirectory(), m_fonts.path());
        QCOMPARE(glyph->names().size(), 4);
    }
};

QTEST_MAIN(TestApplicationFonts)
#include "tst_application_fonts.moc"
