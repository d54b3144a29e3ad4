/*
 * Checks which help file is read for a page and a context, what text comes out of it, and when the
 * reader signals or logs. Qt Test calls init() before each test function and data row, so every
 * run starts with a fresh program folder and English as the language. The QML engine and the
 * window are built once in initTestCase() and shared by the QML tests. A typical test writes files
 * with writeHelp(), sets context and source, then compares content(), source(), the sourceChanged
 * count and the captured log.
 */
#include <station/maintenance/be_help_content.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <station/shell/glyph.h>
#include <test_support/log_capture.h>
#include <station/shell/station_qml_types.h>
#include <test_support/temporary_station.h>
#include <utilities/ui/languages_management.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The start of the logged line; a space and the page name follow it, as in "ERROR: Failure to open
// help file for P".
const QString c_missingFileLine = QStringLiteral("ERROR: Failure to open help file for");
const QString c_english = QStringLiteral("en_GB");
const QString c_french = QStringLiteral("fr_FR");

} // namespace

// The help tiles' text over help files written into a temporary program
// folder ("appDirPath"), in the languages of the real language manager;
// then the tile itself, from the program's QML resources, in a window
// shown offscreen.
class TestBeHelpContent : public QObject
{
    Q_OBJECT

private:
    // Replaced in init(), so files written for one data row cannot be found by the next.
    std::unique_ptr<StationTest::TemporaryStation> m_station;
    std::unique_ptr<QQmlEngine> m_engine;
    // The window the tiles are shown in.
    std::unique_ptr<QQuickWindow> m_window;

    // Writes the help file \a name of \a language; its text is \a text, or
    // the file name itself, so that what is shown tells which file was read.
    void writeHelp(const QString &name, const QByteArray &text = QByteArray(),
                   const QString &language = c_english) const
    {
        // The test is for null, not empty: a default QByteArray() writes the file name, while a
        // non-null empty array would write an empty file.
        const QByteArray contents = text.isNull() ? name.toUtf8() : text;
        // A failing check here returns from this helper alone. The test is marked as failed, but
        // its calling code carries on.
        QVERIFY(!m_station->writeFile(QStringLiteral("helpFiles/%1/%2").arg(language, name), contents).isEmpty());
    }

    // Makes code the current language. The setter is called, and its success demanded, only when
    // the language really changes; the last comparison holds in both cases.
    static void setLanguage(const QString &code)
    {
        if (LanguagesManagement::getCurrentLanguageCode() != code)
            QVERIFY(LanguagesManagement::setCurrentLanguageCode(code));
        QCOMPARE(LanguagesManagement::getCurrentLanguageCode(), code);
    }

    // Builds the help tile and places it in the shared window. The caller owns the result and must
    // check it for null, which is returned, with the errors logged, when the QML cannot be
    // created.
    std::unique_ptr<QQuickItem> createPanel()
    {
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/widgets/HelpPanelLoader.qml")));
        std::unique_ptr<QObject> object(component.create());
        if (!object) {
            qWarning() << component.errorString();
            return nullptr;
        }
        std::unique_ptr<QQuickItem> panel(qobject_cast<QQuickItem *>(object.release()));
        if (panel) {
            // This sets the visual parent, not the QObject owner, so the unique_ptr still deletes
            // the tile at the end of the test while the window lives on.
            panel->setParentItem(m_window->contentItem());
            // Only the height comes from outside; the width is left to the tile, and
            // panelShownOnlyWithHelp() expects 300.
            panel->setHeight(m_window->height());
        }
        return panel;
    }

    // The value of the style's property \a name.
    QVariant styleValue(const char *name) const
    {
        // Style is reachable from QML, so a small object is compiled whose value property is bound
        // to Style.name and then read back. If that fails the result is an invalid QVariant, which
        // toReal() turns into 0.
        QQmlComponent component(m_engine.get());
        component.setData(QByteArray("import QtQml 2.15\nimport \"qrc:/widgets\"\nQtObject { property var value: Style.")
                              + name + " }",
                          QUrl(QStringLiteral("qrc:/tst_help_style.qml")));
        std::unique_ptr<QObject> object(component.create());
        return object ? object->property("value") : QVariant();
    }

    // Searches the whole object tree below the panel by objectName and gives null when nothing
    // matches, so callers verify the pointer before use.
    static QQuickItem *child(QQuickItem *panel, const char *name)
    {
        return panel->findChild<QQuickItem *>(QString::fromLatin1(name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The backend has to be chosen before the first QQuickWindow is created; a later call
        // would have no effect. The software renderer needs no graphics hardware.
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        // Both codes must be known to the manager before init() or a test calls setLanguage().
        LanguagesManagement::initLanguages(
            QVariantMap { { QStringLiteral("languages"), QStringList { c_english, c_french } } });

        m_engine = std::make_unique<QQmlEngine>();
        // The types are registered before any test compiles QML that names them.
        registerStationQmlTypes();
        Glyph *glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
        QVERIFY(glyph);
        // Set on the root context, the property is visible to every component the tests create in
        // this engine.
        m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), glyph);

        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 600);
        m_window->show();
        // Items are laid out and events delivered as in a running program once the window is
        // exposed, which the tile tests rely on.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Releases both while the application object still exists, the window before the engine, which
    // is also the order the members would be destroyed in.
    void cleanupTestCase()
    {
        m_window.reset();
        m_engine.reset();
    }

    void init()
    {
        // The new station is built before the old one is destroyed, so "appDirPath" names the old
        // folder until it is updated below. That update must come before any help file is read.
        m_station = std::make_unique<StationTest::TemporaryStation>();
        QVERIFY(m_station->isValid());
        QVERIFY(PreConfiguration::updateData(QStringLiteral("appDirPath"), m_station->path()));
        // Some tests end in French; without this the next one would look in helpFiles/fr_FR while
        // writeHelp() writes to en_GB.
        setLanguage(c_english);
    }

    // The path is worked out at each call from "appDirPath" and the current language, so the same
    // static call gives another folder after the switch.
    void helpFolderOfTheCurrentLanguage()
    {
        QCOMPARE(BeHelpContent::helpDirectoryPath(), m_station->path() + QStringLiteral("/helpFiles/en_GB"));
        setLanguage(c_french);
        QCOMPARE(BeHelpContent::helpDirectoryPath(), m_station->path() + QStringLiteral("/helpFiles/fr_FR"));
    }

    // Each row gives the context, the files present and the file expected to be shown; an empty
    // last column means that none is found.
    void fileOfThePage_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("shown");

        const QStringList both { QStringLiteral("P_ctx.help"), QStringLiteral("P.help") };
        // Page P with context ctx gives the name P_ctx.help, which is preferred to P.help when
        // both exist.
        QTest::newRow("context file wins") << "ctx" << both << "P_ctx.help";
        QTest::newRow("page file without context") << "" << both << "P.help";
        QTest::newRow("page file when the context has none") << "ctx" << QStringList { "P.help" } << "P.help";
        // The test also makes a folder named P_other.help, the very name this context asks for; it
        // must be passed over in favour of P.help.
        QTest::newRow("page file when another context has one")
            << "other" << QStringList { "P_ctx.help", "P.help" } << "P.help";
        QTest::newRow("neither") << "ctx" << QStringList() << "";
        // Here the folder P_other.help is the sole match for the context, so the page counts as
        // having no help.
        QTest::newRow("only another context's file") << "other" << QStringList { "P_ctx.help" } << "";
        QTest::newRow("only a context file, no context") << "" << QStringList { "P_ctx.help" } << "";
        // Names must match in full: PP.help merely ends like P.help, and Q_ctx.help has the right
        // context but the wrong page.
        QTest::newRow("another page's file") << "ctx" << QStringList { "PP.help", "Q_ctx.help" } << "";
    }

    // Which file a page shows; with none, the line is logged and nothing changes.
    void fileOfThePage()
    {
        QFETCH(QString, context);
        QFETCH(QStringList, files);
        QFETCH(QString, shown);
        for (const QString &file : files)
            writeHelp(file);
        // A folder of that name is not a help file.
        QVERIFY(!m_station->makeFolder(QStringLiteral("helpFiles/en_GB/P_other.help")).isEmpty());

        BeHelpContent help;
        // With no page set yet this reads nothing, so the single read under test is the one made
        // by setSource().
        help.setContext(context);
        QSignalSpy sourceChanged(&help, &BeHelpContent::sourceChanged);
        StationTest::LogCapture log;
        help.setSource(QStringLiteral("P"));

        QCOMPARE(help.content(), shown);
        QCOMPARE(help.isEmpty(), shown.isEmpty());
        // A page whose file is not found is not kept as the source, which leaves a later
        // setSource() with the same name free to try again.
        QCOMPARE(help.source(), shown.isEmpty() ? QString() : QStringLiteral("P"));
        QCOMPARE(sourceChanged.count(), shown.isEmpty() ? 0 : 1);
        const QList<StationTest::LogCapture::Line> missing = log.linesContaining(c_missingFileLine);
        if (shown.isEmpty()) {
            // One line is logged for the page, however many file names were possible, and it names
            // the page without the context.
            QCOMPARE(missing.size(), 1);
            QCOMPARE(missing.first().type, QtCriticalMsg);
            QCOMPARE(missing.first().message(), c_missingFileLine + QStringLiteral(" P"));
        } else {
            QVERIFY(missing.isEmpty());
        }
    }

    // Arrays holding a NUL byte are given with their length, because the constructor would
    // otherwise stop at the first NUL.
    void textOfTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("whole file") << QByteArray("<p>Set the <b>port</b>.</p>\n") << "<p>Set the <b>port</b>.</p>\n";
        // 12 bytes of shown text, the NUL and 13 bytes of hidden text make 26.
        QTest::newRow("cut at the NUL byte") << QByteArray("<p>shown</p>\0<p>hidden</p>", 26) << "<p>shown</p>";
        QTest::newRow("cut at the first of two") << QByteArray("a\0b\0c", 5) << "a";
        // The accented letter takes two bytes: 1 + 2 + 4 bytes for the word, the NUL and the x
        // make 9. The expected text has six characters, so decoding is checked together with the
        // cut.
        QTest::newRow("UTF-8 before the cut") << QByteArray("R\xc3\xa9seau\0x", 9) << QString::fromUtf8("Réseau");
        // Each CR LF pair arrives as a single newline.
        QTest::newRow("line ends read as text") << QByteArray("one\r\ntwo\r\n") << "one\ntwo\n";
    }

    void textOfTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        writeHelp(QStringLiteral("P.help"), bytes);

        BeHelpContent help;
        help.setSource(QStringLiteral("P"));
        QCOMPARE(help.content(), text);
        QVERIFY(!help.isEmpty());
    }

    // A file that begins with NUL holds no text: the page shows no help.
    void fileBeginningWithNulIsEmpty()
    {
        writeHelp(QStringLiteral("P.help"), QByteArray("\0text", 5));
        BeHelpContent help;
        QSignalSpy sourceChanged(&help, &BeHelpContent::sourceChanged);
        help.setSource(QStringLiteral("P"));
        // The file exists, so the page is accepted and signalled, unlike a missing file, which
        // leaves source() empty. isEmpty() speaks of the text, not of the page.
        QCOMPARE(sourceChanged.count(), 1);
        QCOMPARE(help.source(), QStringLiteral("P"));
        QVERIFY(help.isEmpty());
    }

    // Rewriting P.help between two identical setSource() calls shows whether the file was read
    // again: "first" must still be there.
    void sameSourceTwiceReadsOnce()
    {
        writeHelp(QStringLiteral("P.help"), "first");
        writeHelp(QStringLiteral("Q.help"), "other page");
        BeHelpContent help;
        QSignalSpy sourceChanged(&help, &BeHelpContent::sourceChanged);
        help.setSource(QStringLiteral("P"));
        writeHelp(QStringLiteral("P.help"), "second");

        help.setSource(QStringLiteral("P"));
        QCOMPARE(help.content(), QStringLiteral("first"));
        QCOMPARE(sourceChanged.count(), 1);

        // Another page, then this one again, reads the file anew.
        help.setSource(QStringLiteral("Q"));
        help.setSource(QStringLiteral("P"));
        QCOMPARE(help.content(), QStringLiteral("second"));
        // The three signals are for P, Q and P again; the repeated P in between added none.
        QCOMPARE(sourceChanged.count(), 3);
    }

    void contextChangeReadsThePageAgain()
    {
        writeHelp(QStringLiteral("P.help"));
        writeHelp(QStringLiteral("P_mqtt.help"));
        BeHelpContent help;
        help.setSource(QStringLiteral("P"));
        // The spies are attached after the page is set, so they count only what the context
        // changes cause.
        QSignalSpy sourceChanged(&help, &BeHelpContent::sourceChanged);
        QSignalSpy contextChanged(&help, &BeHelpContent::contextChanged);

        help.setContext(QStringLiteral("mqtt"));
        QCOMPARE(contextChanged.count(), 1);
        QCOMPARE(help.context(), QStringLiteral("mqtt"));
        QCOMPARE(help.content(), QStringLiteral("P_mqtt.help"));
        QCOMPARE(help.source(), QStringLiteral("P"));
        // The signal is sent although source() is still P, since the text behind it is now another
        // file's.
        QCOMPARE(sourceChanged.count(), 1);

        // The same word again changes nothing.
        help.setContext(QStringLiteral("mqtt"));
        QCOMPARE(contextChanged.count(), 1);
        QCOMPARE(sourceChanged.count(), 1);

        // A word without a file of its own falls back to the page's file.
        help.setContext(QStringLiteral("syslog"));
        QCOMPARE(help.content(), QStringLiteral("P.help"));
        QCOMPARE(sourceChanged.count(), 2);
    }

    // Before any page is set, a context change reads nothing and logs nothing.
    void contextWithoutSourceReadsNothing()
    {
        writeHelp(QStringLiteral("P_ctx.help"));
        BeHelpContent help;
        QSignalSpy sourceChanged(&help, &BeHelpContent::sourceChanged);
        StationTest::LogCapture log;
        help.setContext(QStringLiteral("ctx"));
        QCOMPARE(sourceChanged.count(), 0);
        QVERIFY(help.isEmpty());
        QVERIFY(!log.contains(c_missingFileLine));

        // The context set earlier was kept, so the first page set already picks the context's
        // file.
        help.setSource(QStringLiteral("P"));
        QCOMPARE(help.content(), QStringLiteral("P_ctx.help"));
    }

    // A context with no file for the page: the text last read stays, the
    // page reads empty, and setting the page again looks for its files anew.
    void contextWithoutAnyFileKeepsTheText()
    {
        // There is deliberately no P.help, so a context other than api has nothing to fall back
        // to.
        writeHelp(QStringLiteral("P_api.help"));
        BeHelpContent help;
        help.setContext(QStringLiteral("api"));
        help.setSource(QStringLiteral("P"));
        QSignalSpy sourceChanged(&help, &BeHelpContent::sourceChanged);
        StationTest::LogCapture log;

        help.setContext(QStringLiteral("syslog"));
        QCOMPARE(log.count(c_missingFileLine), 1);
        QCOMPARE(sourceChanged.count(), 0);
        // Source is cleared while the old text stays. This is what makes the setSource() with P
        // below count as a change and not as a repeat.
        QCOMPARE(help.source(), QString());
        QCOMPARE(help.content(), QStringLiteral("P_api.help"));

        writeHelp(QStringLiteral("P_syslog.help"));
        help.setSource(QStringLiteral("P"));
        QCOMPARE(help.content(), QStringLiteral("P_syslog.help"));
        QCOMPARE(help.source(), QStringLiteral("P"));
        QCOMPARE(sourceChanged.count(), 1);
    }

    void languageChangeAppliesAtTheNextChange_data()
    {
        QTest::addColumn<bool>("changeContext");
        QTest::addColumn<QString>("shown");
        QTest::newRow("next source") << false << "fr Q";
        QTest::newRow("next context") << true << "fr P ctx";
    }

    // Switching the language by itself neither reads nor signals. The next real change of page or
    // context reads from the folder of the language current at that moment.
    void languageChangeAppliesAtTheNextChange()
    {
        QFETCH(bool, changeContext);
        QFETCH(QString, shown);
        writeHelp(QStringLiteral("P.help"), "en P");
        writeHelp(QStringLiteral("Q.help"), "en Q");
        writeHelp(QStringLiteral("P.help"), "fr P", c_french);
        writeHelp(QStringLiteral("Q.help"), "fr Q", c_french);
        // No English counterpart is written, so the text "fr P ctx" can only come from the French
        // folder.
        writeHelp(QStringLiteral("P_ctx.help"), "fr P ctx", c_french);
        BeHelpContent help;
        help.setSource(QStringLiteral("P"));
        QSignalSpy sourceChanged(&help, &BeHelpContent::sourceChanged);

        setLanguage(c_french);
        QCOMPARE(help.content(), QStringLiteral("en P"));
        QCOMPARE(sourceChanged.count(), 0);
        // The page set again is the page shown: nothing is read.
        help.setSource(QStringLiteral("P"));
        QCOMPARE(help.content(), QStringLiteral("en P"));

        // Row "next source" moves to page Q and shows "fr Q"; row "next context" stays on P and
        // shows "fr P ctx".
        if (changeContext)
            help.setContext(QStringLiteral("ctx"));
        else
            help.setSource(QStringLiteral("Q"));
        QCOMPARE(help.content(), shown);
        QCOMPARE(sourceChanged.count(), 1);
    }

    // The rows declare the properties in both orders, on the reader itself and on the tile that
    // holds one.
    void declaredInQml_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");

        const QByteArray reader("import QtQml 2.15\nimport App 1.0\n");
        const QByteArray tile("import QtQuick 2.15\nimport \"qrc:/widgets\"\n");
        const QStringList both { QStringLiteral("P_ctx.help"), QStringLiteral("P.help") };
        const QStringList contextFile { QStringLiteral("P_ctx.help") };
        QTest::newRow("reader, context first")
            << reader + "BeHelpContent { context: \"ctx\"; source: \"P\" }" << both << "P" << "P_ctx.help";
        QTest::newRow("reader, source first")
            << reader + "BeHelpContent { source: \"P\"; context: \"ctx\" }" << both << "P" << "P_ctx.help";
        // P.help is absent here. Reading as soon as source is assigned would log a missing file,
        // so the row proves that the read waits for the context.
        QTest::newRow("reader, source first, context file only")
            << reader + "BeHelpContent { source: \"P\"; context: \"ctx\" }" << contextFile << "P" << "P_ctx.help";
        QTest::newRow("reader, source only") << reader + "BeHelpContent { source: \"P\" }" << both << "P" << "P.help";
        // Without a page nothing is read, even though a file for the context exists.
        QTest::newRow("reader, context only") << reader + "BeHelpContent { context: \"ctx\" }" << both << "" << "";
        QTest::newRow("tile, source first")
            << tile + "HelpPanelLoader { source: \"P\"; context: \"ctx\" }" << both << "P" << "P_ctx.help";
        QTest::newRow("tile, source only") << tile + "HelpPanelLoader { source: \"P\" }" << both << "P" << "P.help";
        // The context comes from a binding to the outer item's serviceId, not from a literal, and
        // must have its value before the file is chosen.
        QTest::newRow("tile, context bound")
            << tile
                + "Item { property string serviceId: \"ctx\"\n"
                  "       property QtObject tile: HelpPanelLoader { source: \"P\"; context: serviceId } }"
            << contextFile << "P" << "P_ctx.help";
    }

    // A page declares its help's page and context in any order: the file of
    // the context is read, once, when the object is complete, and nothing is
    // logged; a page declaring only one of them is read as set from C++.
    void declaredInQml()
    {
        QFETCH(QByteArray, qml);
        QFETCH(QStringList, files);
        QFETCH(QString, source);
        QFETCH(QString, shown);
        for (const QString &file : files)
            writeHelp(file);
        StationTest::LogCapture log;
        QQmlComponent component(m_engine.get());
        component.setData(qml, QUrl(QStringLiteral("qrc:/tst_be_help_content.qml")));
        // Creation is split into beginCreate() and completeCreate() so that the state in between
        // can be checked and the spy attached; create() would do both in one go.
        std::unique_ptr<QObject> object(component.beginCreate(m_engine->rootContext()));
        QVERIFY2(object, qPrintable(component.errorString()));
        QObject *declared = object.get();
        // When the root object has a tile property holding an object, that object is the one
        // tested. Otherwise the value converts to null and the root itself is used.
        if (QObject *tile = object->property("tile").value<QObject *>())
            declared = tile;
        // The reader rows declare a BeHelpContent directly; for a tile the cast gives null and its
        // helpContent property is used.
        BeHelpContent *help = qobject_cast<BeHelpContent *>(declared);
        if (!help)
            help = declared->property("helpContent").value<BeHelpContent *>();
        QVERIFY(help);
        // Nothing is read while the object is being built.
        QVERIFY(help->isEmpty());
        QSignalSpy sourceChanged(help, &BeHelpContent::sourceChanged);
        // The declared page is read during this call, so the spy and the log capture have to be in
        // place before it.
        component.completeCreate();

        QCOMPARE(declared->property("source").toString(), source);
        QCOMPARE(help->content(), shown);
        QCOMPARE(sourceChanged.count(), shown.isEmpty() ? 0 : 1);
        QVERIFY(!log.contains(c_missingFileLine));
    }

    // The pages declare their help's texts for the translation tooling.
    void helpPanelInfoHoldsTheTexts()
    {
        QQmlComponent component(m_engine.get());
        component.setData("import QtQml 2.15\nimport \"qrc:/widgets\"\n"
                          "HelpPanelInfo { page: \"ConfigurationGeneral\"; title: qsTr(\"General\"); "
                          "description: \"The station's name\" }",
                          QUrl(QStringLiteral("qrc:/tst_help_panel_info.qml")));
        std::unique_ptr<QObject> info(component.create());
        QVERIFY2(info, qPrintable(component.errorString()));
        // qsTr() gives back its source text when no translation is found, so "General" is expected
        // unchanged.
        QCOMPARE(info->property("page").toString(), QStringLiteral("ConfigurationGeneral"));
        QCOMPARE(info->property("title").toString(), QStringLiteral("General"));
        QCOMPARE(info->property("description").toString(), QStringLiteral("The station's name"));
    }

    void panelShownOnlyWithHelp_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("shown");
        QTest::newRow("page file") << "ConfigurationGeneral" << "" << "<p>General <b>settings</b></p>";
        QTest::newRow("context file") << "ConfigurationServices" << "mqtt" << "<p>MQTT</p>";
        QTest::newRow("no file") << "MaintenanceStorage" << "" << "";
        // The context mqtt alone has a file for this page, and there is no plain
        // ConfigurationServices.help to fall back to.
        QTest::newRow("no file for the context") << "ConfigurationServices" << "syslog" << "";
    }

    void panelShownOnlyWithHelp()
    {
        QFETCH(QString, page);
        QFETCH(QString, context);
        QFETCH(QString, shown);
        writeHelp(QStringLiteral("ConfigurationGeneral.help"), "<p>General <b>settings</b></p>");
        writeHelp(QStringLiteral("ConfigurationServices_mqtt.help"), "<p>MQTT</p>");

        std::unique_ptr<QQuickItem> panel = createPanel();
        QVERIFY(panel);
        // No page yet: no tile.
        QVERIFY(!panel->isVisible());
        QCOMPARE(panel->width(), 300.0);

        StationTest::LogCapture log;
        // The context goes first. Set after the source, it would come too late for the mqtt row:
        // ConfigurationServices.help would be looked for, not found and logged.
        panel->setProperty("context", context);
        panel->setProperty("source", page);
        QCOMPARE(panel->isVisible(), !shown.isEmpty());
        QCOMPARE(log.count(c_missingFileLine + QLatin1Char(' ') + page), shown.isEmpty() ? 1 : 0);
        QQuickItem *text = child(panel.get(), "helpText");
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), shown);
        // With no help the tile is hidden, so its layout is not examined.
        if (shown.isEmpty())
            return;

        // The information glyph at the top, the text below it in a clipped
        // view, the empty band at the bottom.
        QQuickItem *glyph = child(panel.get(), "helpInfoGlyph");
        QQuickItem *view = child(panel.get(), "helpTextView");
        QQuickItem *band = child(panel.get(), "helpBottomBand");
        QVERIFY(glyph && view && band);
        QCOMPARE(glyph->property("name").toString(), QStringLiteral("icon-info-italic"));
        // The icon name must have been turned into a character to draw; an unknown name would show
        // up as empty text.
        QVERIFY(!glyph->property("text").toString().isEmpty());
        QVERIFY(view->clip());
        // The boxes are all brought into the panel's coordinates, as the items may have different
        // parents and their own positions could not be compared.
        const QRectF glyphBox = glyph->mapRectToItem(panel.get(), glyph->boundingRect());
        const QRectF viewBox = view->mapRectToItem(panel.get(), view->boundingRect());
        const QRectF bandBox = band->mapRectToItem(panel.get(), band->boundingRect());
        const QQuickItem *tileContent = panel->property("contentItem").value<QQuickItem *>();
        QVERIFY(tileContent);
        const QRectF contentBox = panel->mapRectFromItem(tileContent, tileContent->boundingRect());
        const qreal baseHeight = styleValue("baseHeight").toReal();
        // A failed style lookup reads as 0, and a band of no height would then pass the comparison
        // with 3 * baseHeight.
        QVERIFY(baseHeight > 0);
        QCOMPARE(glyphBox.center().x(), panel->width() / 2);
        QCOMPARE(glyphBox.top(), contentBox.top());
        QVERIFY(viewBox.top() >= glyphBox.bottom());
        // The band begins exactly where the view ends and reaches the bottom of the content, so
        // neither gap nor overlap is allowed.
        QCOMPARE(bandBox.top(), viewBox.bottom());
        QCOMPARE(bandBox.bottom(), contentBox.bottom());
        QCOMPARE(bandBox.height(), 3 * baseHeight);
        // The text has to wrap within the view, because nothing is meant to scroll sideways.
        QVERIFY(text->width() <= view->width());
        QVERIFY(text->height() > 0);
    }

    // A text longer than the tile scrolls vertically inside it.
    void longHelpScrolls()
    {
        // Two hundred paragraphs are far more than a tile as high as the 600 pixel window can
        // hold.
        QByteArray longText;
        for (int i = 0; i < 200; ++i)
            longText += "<p>Line " + QByteArray::number(i) + " of the help, long enough to wrap in the tile.</p>";
        writeHelp(QStringLiteral("Long.help"), longText);
        writeHelp(QStringLiteral("Short.help"), "<p>One line</p>");

        std::unique_ptr<QQuickItem> panel = createPanel();
        QVERIFY(panel);
        QQuickItem *view = child(panel.get(), "helpTextView");
        QObject *scrollBar = panel->findChild<QObject *>(QStringLiteral("helpScrollBar"));
        QVERIFY(view && scrollBar);

        // ScrollBar.AlwaysOff and ScrollBar.AlwaysOn.
        constexpr int alwaysOff = Qt::ScrollBarAlwaysOff;
        // QML's scroll bar policies have the same numbers as Qt::ScrollBarPolicy, so the property
        // can be compared as an int.
        constexpr int alwaysOn = Qt::ScrollBarAlwaysOn;
        panel->setProperty("source", QStringLiteral("Short"));
        QVERIFY(view->property("contentHeight").toReal() <= view->height());
        QCOMPARE(scrollBar->property("policy").toInt(), alwaysOff);

        panel->setProperty("source", QStringLiteral("Long"));
        // The content height may settle only after the event loop has run, hence the retrying
        // check in place of an immediate one.
        QTRY_VERIFY(view->property("contentHeight").toReal() > view->height());
        QCOMPARE(scrollBar->property("policy").toInt(), alwaysOn);
        // A newly set text is shown from its beginning.
        QCOMPARE(view->property("contentY").toReal(), 0.0);

        // The wheel over the text scrolls it down, within the tile.
        const QPointF centre = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
        // Three notches of 120 each give an angle delta of -360, and the negative sign scrolls
        // down. The pixel delta is left null, so the angle is what counts.
        QWheelEvent wheel(centre, m_window->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, -3 * 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // The event goes to the window, which passes it to the items under the given point, as
        // with a real wheel.
        QGuiApplication::sendEvent(m_window.get(), &wheel);
        // The movement may be animated, so the position is polled until it leaves 0.
        QTRY_VERIFY(view->property("contentY").toReal() > 0);
        QVERIFY(view->property("contentX").toReal() == 0);
    }
};

// Provides main() with the application object the window needs. The moc output is included after
// it because a Q_OBJECT class defined in a .cpp file needs its meta-object code in the same unit.
QTEST_MAIN(TestBeHelpContent)
#include "tst_be_help_content.moc"
