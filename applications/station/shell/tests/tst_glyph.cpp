/*
 * Checks how Glyph turns a font's JSON configuration into a table of names and character codes,
 * and how it takes the family from the font file. Cases that load a table write a configuration
 * into a temporary fonts directory, build a Glyph on that path and call setFontName, which loads
 * the table and then the font if there is one. Lookups run both ways: code() gives the character
 * for a name, name() the glyph name for a hexadecimal code. In the data tables a registered value
 * of -1 means that the entry must be left out.
 */
#include <station/shell/tests/font_fixture.h>
#include <station/shell/glyph.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(QJsonValue)

// The glyph table over fonts directories written by the test.
class TestGlyph : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FontFixture> m_fonts;

private Q_SLOTS:
    void init()
    {
        // init runs before each data row too, so files written for one row are not seen by the
        // next. Assigning the new fixture destroys the previous one.
        m_fonts = std::make_unique<FontFixture>();
        QVERIFY2(m_fonts->isValid(), "needs a temporary directory and the fonts of fonts-dejavu-core");
    }

    void fontsDirectory_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("resources") << ":/fonts/" << ":/fonts";
        // Blanks have to go before the slash: with the tab still at the end, the slash would not
        // be the last character and would stay.
        QTest::newRow("blanks and slash") << "  /opt/station/fonts/ \t" << "/opt/station/fonts";
        // A single slash is removed, not the whole run of them.
        QTest::newRow("one slash only") << "/opt/fonts//" << "/opt/fonts/";
        QTest::newRow("plain") << "/opt/fonts" << "/opt/fonts";
    }

    void fontsDirectory()
    {
        QFETCH(QString, given);
        // These directories need not exist: constructing a Glyph loads nothing, so name, family
        // and table stay empty until a font name is set.
        const Glyph glyph(given);
        QTEST(glyph.fontsDirectory(), "stored");
        QCOMPARE(glyph.fontName(), QString());
        QCOMPARE(glyph.family(), QString());
        QVERIFY(glyph.names().isEmpty());
        QCOMPARE(glyph.code("icon-ok"), QString());
    }

    void codeAndName()
    {
        QVERIFY(m_fonts->writeConfiguration("fontello", "icon-", FontFixture::someGlyphs()));
        // The extra slash is dropped by the constructor, so the configuration is still found.
        Glyph glyph(m_fonts->path() + "/");
        QVERIFY(glyph.setFontName("fontello"));

        QCOMPARE(glyph.code("icon-ok"), QString(QChar(0xE82C)));
        // The trash glyph's code is 0x27, the apostrophe, which is why name("27") finds it below.
        QCOMPARE(glyph.code("icon-trash"), QStringLiteral("'"));
        QCOMPARE(glyph.code("icon-search").size(), 1);
        // Names match exactly: the prefix is required, case counts, and a trailing blank or the
        // bare prefix finds nothing.
        for (const char *unknown : { "ok", "", "icon-OK", "icon-ok ", "icon-" })
            QVERIFY2(glyph.code(unknown).isEmpty(), unknown);

        // Codes are compared as numbers, so letter case, an optional 0x and leading zeros make no
        // difference.
        for (const char *code : { "e82c", "E82C", "0xe82c", "0XE82C", "0000e82c" })
            QCOMPARE(glyph.name(code), QStringLiteral("icon-ok"));
        QCOMPARE(glyph.name("27"), QStringLiteral("icon-trash"));
        // Text is read as hexadecimal even when it looks decimal: "59436" means 0x59436, not
        // 0xE82C. "100000000e82c" would become 0xE82C if cut to 32 bits, so it must be refused.
        // Signs, blanks and a second prefix are refused as well.
        for (const char *code : { "xyz", "", "0x", "-e82c", "e82cg", "59436", "100000000e82c", "0x0xe82c", " e82c",
                 "e82c ", "0x-e82c", "0x+e82c" })
            QVERIFY2(glyph.name(code).isEmpty(), code);
    }

    // What one entry of the glyph list adds to the table.
    void glyphEntries_data()
    {
        QTest::addColumn<QJsonValue>("css");
        QTest::addColumn<QJsonValue>("code");
        QTest::addColumn<int>("registered");

        QTest::newRow("integer") << QJsonValue("ok") << QJsonValue(59436) << 59436;
        QTest::newRow("fraction below a half") << QJsonValue("ok") << QJsonValue(59436.4) << 59436;
        QTest::newRow("half rounds up") << QJsonValue("ok") << QJsonValue(59436.5) << 59437;
        // Zero is a valid code; the refused range starts below it.
        QTest::newRow("zero") << QJsonValue("ok") << QJsonValue(0) << 0;
        QTest::newRow("negative") << QJsonValue("ok") << QJsonValue(-1) << -1;
        // Rounding comes before the range check: -0.5 becomes -1 and is refused, whereas
        // truncation would give 0 and let it in.
        QTest::newRow("small negative fraction rounds to -1") << QJsonValue("ok") << QJsonValue(-0.5) << -1;
        // No conversion between JSON types takes place: a numeric string or a boolean does not
        // count as a code.
        QTest::newRow("code as text") << QJsonValue("ok") << QJsonValue("59436") << -1;
        QTest::newRow("code as boolean") << QJsonValue("ok") << QJsonValue(true) << -1;
        // Undefined makes the test leave the key out of the entry.
        QTest::newRow("no code") << QJsonValue("ok") << QJsonValue(QJsonValue::Undefined) << -1;
        QTest::newRow("code beyond 32 bits") << QJsonValue("ok") << QJsonValue(1e12) << -1;
        // Cut to 32 bits it would be 59436: a glyph of another code.
        QTest::newRow("integer beyond 32 bits") << QJsonValue("ok") << QJsonValue(qint64(0x10000E82C)) << -1;
        // The upper limit itself is accepted; codes are stored as signed 32-bit integers.
        QTest::newRow("largest 32-bit code") << QJsonValue("ok") << QJsonValue(qint64(0x7FFFFFFF)) << 0x7FFFFFFF;
        QTest::newRow("empty css") << QJsonValue("") << QJsonValue(59436) << -1;
        QTest::newRow("no css") << QJsonValue(QJsonValue::Undefined) << QJsonValue(59436) << -1;
        QTest::newRow("css as number") << QJsonValue(12) << QJsonValue(59436) << -1;
    }

    void glyphEntries()
    {
        QFETCH(QJsonValue, css);
        QFETCH(QJsonValue, code);
        QFETCH(int, registered);

        // The fixture's entry serves as the frame; css and code are taken out and put back only
        // when the row defines them, so a missing key can be tested too.
        QJsonObject entry = FontFixture::glyph(QString(), code);
        entry.remove("css");
        entry.remove("code");
        if (!css.isUndefined())
            entry.insert("css", css);
        if (!code.isUndefined())
            entry.insert("code", code);
        // A usable glyph beside it, so that the configuration loads.
        const QJsonArray glyphs { FontFixture::glyph("cancel", 0xE834), entry };
        QVERIFY(m_fonts->writeConfiguration("fontello", "icon-", glyphs));

        Glyph glyph(m_fonts->path());
        QVERIFY(glyph.setFontName("fontello"));
        // A refused entry does not fail the load: the usable neighbour is still registered.
        if (registered < 0) {
            QCOMPARE(glyph.names(), QStringList { "icon-cancel" });
            QCOMPARE(glyph.codes(), QVector<qint32> { 0xE834 });
        } else {
            QCOMPARE(glyph.names(), (QStringList { "icon-cancel", "icon-ok" }));
            // names() and codes() run in parallel: ok stays second in both, even in the row where
            // its code is 0 and so below 0xE834.
            QCOMPARE(glyph.codes(), (QVector<qint32> { 0xE834, registered }));
        }
    }

    void addGlyphFromMapTypes_data()
    {
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<int>("registered");
        QTest::newRow("int") << QVariant(59436) << 59436;
        QTest::newRow("long long") << QVariant(qlonglong(59436)) << 59436;
        QTest::newRow("long long beyond 32 bits") << QVariant(qlonglong(0x10000E82C)) << -1;
        // 0x8000E82C fits an unsigned integer but not a signed 32-bit one, where it would turn
        // negative.
        QTest::newRow("unsigned beyond 31 bits") << QVariant(0x8000E82Cu) << -1;
        QTest::newRow("unsigned") << QVariant(59436u) << 59436;
        QTest::newRow("double") << QVariant(59436.4) << 59436;
        QTest::newRow("negative half") << QVariant(-2.5) << -1;
        // QVariant could convert this text to a number, so the refusal shows that the type is
        // checked first.
        QTest::newRow("text") << QVariant("59436") << -1;
        QTest::newRow("invalid") << QVariant() << -1;
    }

    void addGlyphFromMapTypes()
    {
        QFETCH(QVariant, code);
        QFETCH(int, registered);
        Glyph glyph(m_fonts->path());
        // Called directly, without a configuration file. The return value tells whether the glyph
        // was added, and the table must agree with it.
        QCOMPARE(glyph.addGlyphFromMap("icon-", QVariantMap { { "css", "ok" }, { "code", code } }), registered >= 0);
        QCOMPARE(glyph.codes(), registered >= 0 ? QVector<qint32> { registered } : QVector<qint32>());
    }

    void prefix_data()
    {
        QTest::addColumn<QJsonValue>("prefix");
        QTest::addColumn<QString>("name");
        QTest::newRow("text") << QJsonValue("icon-") << "icon-ok";
        QTest::newRow("other text") << QJsonValue("fa-") << "fa-ok";
        // A prefix that is not text counts as no prefix; 5 does not turn into "5ok".
        QTest::newRow("number") << QJsonValue(5) << "ok";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "ok";
    }

    void prefix()
    {
        QFETCH(QJsonValue, prefix);
        QVERIFY(m_fonts->writeConfiguration("fontello", prefix, QJsonArray { FontFixture::glyph("ok", 0xE82C) }));
        Glyph glyph(m_fonts->path());
        QVERIFY(glyph.setFontName("fontello"));
        // value(0) gives an empty string for an empty list, so a lost glyph shows as a failed
        // comparison instead of an out-of-range access.
        QTEST(glyph.names().value(0), "name");
    }

    // A configuration that cannot be loaded keeps the name and the table
    // that were there, and signals nothing.
    void unusableConfigurations_data()
    {
        // A null array means that no file is written at all, which isNull() tells apart from an
        // empty file.
        QTest::addColumn<QByteArray>("content");
        // Tells whether the table loaded earlier survives the failed load. The font name survives
        // in either case.
        QTest::addColumn<bool>("tableKept");
        QTest::newRow("missing") << QByteArray() << true;
        QTest::newRow("not JSON") << QByteArray("{ \"glyphs\": [") << true;
        // The entry itself would be usable, but the top level has to be an object.
        QTest::newRow("an array") << QByteArray("[{\"css\": \"ok\", \"code\": 59436}]") << true;
        QTest::newRow("no glyphs") << QByteArray("{\"css_prefix_text\": \"icon-\"}") << true;
        QTest::newRow("empty glyphs") << QByteArray("{\"glyphs\": []}") << true;
        QTest::newRow("glyphs not a list") << QByteArray("{\"glyphs\": {\"css\": \"ok\", \"code\": 59436}}") << true;
        // Here the list is there and not empty, but none of its entries can be used. This is the
        // row where the old table is lost: it ends up empty, while the failures above leave it
        // untouched.
        QTest::newRow("no usable glyph")
            << QByteArray("{\"glyphs\": [{\"css\": \"\", \"code\": 1}, {\"css\": \"ok\", \"code\": -1}, "
                          "{\"css\": \"ok\", \"code\": \"59436\"}, 7, \"ok\"]}")
            << false;
    }

    void unusableConfigurations()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, tableKept);
        QVERIFY(m_fonts->writeConfiguration("fontello", "icon-", FontFixture::someGlyphs()));
        if (!content.isNull())
            QVERIFY(m_fonts->writeFile("other/config.json", content));

        Glyph glyph(m_fonts->path());
        QVERIFY(glyph.setFontName("fontello"));
        QSignalSpy nameSpy(&glyph, &Glyph::fontNameChanged);
        // A failed load must leave the name at "fontello" and emit no fontNameChanged, whatever
        // happened to the table.
        QVERIFY(!glyph.setFontName("other"));
        QCOMPARE(glyph.fontName(), QStringLiteral("fontello"));
        QCOMPARE(nameSpy.count(), 0);
        // The loading step called by itself reports the same failure. The table is checked after
        // both attempts.
        QVERIFY(!glyph.loadFontConfig("other"));
        if (tableKept) {
            QCOMPARE(glyph.names().size(), 4);
            QCOMPARE(glyph.code("icon-ok"), QString(QChar(0xE82C)));
        } else {
            QVERIFY(glyph.names().isEmpty());
            QCOMPARE(glyph.code("icon-ok"), QString());
        }
    }

    void settingTheCurrentNameChangesNothing()
    {
        QVERIFY(m_fonts->writeConfiguration("fontello", "icon-", FontFixture::someGlyphs()));
        Glyph glyph(m_fonts->path());
        QSignalSpy nameSpy(&glyph, &Glyph::fontNameChanged);
        // Setting through the property system is the way QML does it. setProperty returns true
        // because the property is declared, so the signal count is what proves the change.
        QVERIFY(glyph.setProperty("fontName", "fontello"));
        QCOMPARE(nameSpy.count(), 1);
        QCOMPARE(nameSpy.first().first().toString(), QStringLiteral("fontello"));

        // Read again, the configuration would give another table.
        QVERIFY(m_fonts->writeConfiguration("fontello", "icon-", QJsonArray { FontFixture::glyph("cog", 0xE842) }));
        // False here means "no change", not a failed load. The four glyphs kept show that the file
        // was not read again, since it now holds just one.
        QVERIFY(!glyph.setFontName("fontello"));
        QCOMPARE(nameSpy.count(), 1);
        QCOMPARE(glyph.names().size(), 4);
    }

    // The configuration's font file gives the family, which becomes the
    // application font; a configuration without one leaves it empty.
    void fontFileGivesTheFamily()
    {
        QVERIFY(m_fonts->writeConfiguration("fontello", "icon-", FontFixture::someGlyphs()));
        QVERIFY(m_fonts->writeConfiguration("nofile", "icon-", FontFixture::someGlyphs()));
        // The file is found by the configuration's name, while the family comes from inside the
        // font: fontello.ttf yields "DejaVu Sans Mono".
        QVERIFY(m_fonts->copyFont("DejaVuSansMono.ttf", "fontello.ttf"));

        Glyph glyph(m_fonts->path());
        QSignalSpy familySpy(&glyph, &Glyph::familyChanged);
        // A missing font file does not fail the call; the table loads and the family stays empty,
        // without a signal.
        QVERIFY(glyph.setFontName("nofile"));
        QCOMPARE(glyph.family(), QString());
        QCOMPARE(familySpy.count(), 0);

        QVERIFY(glyph.setFontName("fontello"));
        QCOMPARE(glyph.family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(familySpy.count(), 1);
        QCOMPARE(QGuiApplication::font().family(), QStringLiteral("DejaVu Sans Mono"));

        // The same family again is no change.
        glyph.loadFont("fontello");
        QCOMPARE(familySpy.count(), 1);
        // With no file to load, the earlier family is kept rather than cleared.
        glyph.loadFont("nofile");
        QCOMPARE(glyph.family(), QStringLiteral("DejaVu Sans Mono"));
    }

    // The table gives characters the font has: what QML draws is a glyph
    // of that font, not a fallback.
    void codesAreCharactersOfTheFont()
    {
        // Both characters, Greek alpha and the Latin letter a, are in DejaVu Sans, so the font
        // check below can succeed.
        const QJsonArray glyphs { FontFixture::glyph("alpha", 0x3B1), FontFixture::glyph("a", 0x61) };
        QVERIFY(m_fonts->writeConfiguration("fontello", "icon-", glyphs));
        QVERIFY(m_fonts->copyFont("DejaVuSans.ttf", "fontello.ttf"));
        Glyph glyph(m_fonts->path());
        QVERIFY(glyph.setFontName("fontello"));
        // QRawFont reads this one file, so supportsCharacter cannot be satisfied by a fallback
        // font.
        const QRawFont font(m_fonts->path() + "/fontello.ttf", 12);
        QVERIFY(font.isValid());
        for (const char *name : { "icon-alpha", "icon-a" }) {
            const QString character = glyph.code(name);
            // Both codes fit one UTF-16 unit, so at(0) below is the whole character.
            QCOMPARE(character.size(), 1);
            QVERIFY2(font.supportsCharacter(character.at(0)), name);
        }
    }

    // A code beyond the basic plane is one character of two UTF-16 units.
    void codeBeyondTheBasicPlane()
    {
        // 0x1F600 is stored as the surrogate pair D83D DE00. 0x110000 lies one past 0x10FFFF, the
        // last Unicode code point, so no character exists for it.
        const QJsonArray glyphs { FontFixture::glyph("emoji", 0x1F600), FontFixture::glyph("beyond", 0x110000) };
        QVERIFY(m_fonts->writeConfiguration("fontello", "icon-", glyphs));
        Glyph glyph(m_fonts->path());
        QVERIFY(glyph.setFontName("fontello"));
        const QString character = glyph.code("icon-emoji");
        // toUcs4 joins the surrogate pair again, giving one value to compare with the configured
        // code.
        QCOMPARE(character.toUcs4(), QVector<uint> { 0x1F600 });
        QCOMPARE(glyph.name("1f600"), QStringLiteral("icon-emoji"));
        // A code outside Unicode gives an empty string, and it did not stop the configuration from
        // loading.
        QCOMPARE(glyph.code("icon-beyond"), QString());
    }
};

QTEST_MAIN(TestGlyph)
#include "tst_glyph.moc"
