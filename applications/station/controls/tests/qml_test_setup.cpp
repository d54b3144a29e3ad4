#include <station/controls/tests/qml_test_setup.h>

#include <station/controls/tests/fake_access_control_manager.h>
#include <station/controls/tests/fake_application.h>
#include <station/controls/tests/fake_launch_controller.h>
#include <station/controls/tests/fake_date_time.h>
#include <station/controls/tests/fake_file_targets.h>
#include <station/controls/tests/fake_item_models.h>
#include <station/controls/tests/fake_sequencer.h>
#include <station/controls/tests/fake_workplace_controller.h>
#include <trace/d_trace.h>
#include <station/shell/glyph.h>
#include <sequencer/controller/lib_sequencer.h>
#include <station/controls/tests/media_objects_fixture.h>
#include <station/controls/tests/pdf_fixture.h>
#include <reports/report_models.h>
#include <station/controls/tests/run_objects_fixture.h>
#include <station/shell/station_qml_types.h>
#include <station/workplace/workplace_controller.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <test_support/tree_paths.h>

// Run by hand without -input, the program runs every test file of its
// folder in the checkout, found when it runs (tree_paths.h).
#define QUICK_TEST_SOURCE_DIR qPrintable(StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER)))
#include <QtQuickTest>

namespace StationQmlTest {

Setup::Setup() = default;

Setup::~Setup() = default;

void Setup::applicationAvailable()
{
    // The test windows are drawn without OpenGL, which the offscreen
    // platform does not offer.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);

    m_application = new FakeApplication(this);
    m_workplace = new FakeWorkplaceController(this);
    WorkplaceController::registerQmlSingleton(m_workplace);
    m_launchController = new FakeLaunchController(m_application, this);
    // The production screens' singleton, as the program registers its own.
    qmlRegisterSingletonInstance("Station.Production", 1, 0, "LaunchController", m_launchController);
    m_accessControlManager = new FakeAccessControlManager(this);
    m_sequencer = new FakeSequencer(this);
    m_dateTime = new FakeDateTime(this);

    // The program's own glyph table and text fonts, from the resources, as
    // the start-up loads them; the table lives to the end of the process.
    m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
    if (!m_glyph)
        qFatal("The icon font's glyph table is missing from the resources");
    QGuiApplication::setFont(QFont(registerTextFonts(QStringLiteral(":/fonts/"))));

    // The shared items' fixtures: run objects and PDF files.
    m_runObjects = new RunObjectsFixture(this);
    m_pdfFixture = new PdfFixture(this);
    m_mediaObjects = new MediaObjectsFixture(this);

    // Item-list and proxy models for the choosing widgets' tests.
    registerFakeItemModels();

    m_directories = new FakeDirectories(this);
    m_editor = new FakeEditor(this);
    m_sequence = new FakeSequence(this);
    m_beConfig = new FakeBeConfig(this);
    m_reportModels = new ReportModels(this);
}

void Setup::qmlEngineAvailable(QQmlEngine *engine)
{
    registerStationQmlTypes();
    // The message bar reads the trace keys and level words; the start-up
    // registers them with the traces, which the tests do not start.
    qmlRegisterSingletonType<DTrace>("LibTrace", 1, 0, "Trace",
                                     [](QQmlEngine *, QJSEngine *) -> QObject * { return new DTrace; });
    QQmlContext *context = engine->rootContext();
    context->setContextProperty(QStringLiteral("application"), m_application);
    context->setContextProperty(QStringLiteral("accessControlManager"), m_accessControlManager);
    context->setContextProperty(QStringLiteral("sequencer"), m_sequencer);
    context->setContextProperty(QStringLiteral("dateTime"), m_dateTime);
    context->setContextProperty(QStringLiteral("glyphFont"), m_glyph);

    // The production delegates read the run objects before any sequencer exists.
    Sequencer::registerQmlTypes();
    context->setContextProperty(QStringLiteral("runObjects"), m_runObjects);
    context->setContextProperty(QStringLiteral("pdfFixture"), m_pdfFixture);
    context->setContextProperty(QStringLiteral("mediaObjects"), m_mediaObjects);
    context->setContextProperty(QStringLiteral("directories"), m_directories);
    context->setContextProperty(QStringLiteral("editor"), m_editor);
    context->setContextProperty(QStringLiteral("sequence"), m_sequence);
    context->setContextProperty(QStringLiteral("beConfig"), m_beConfig);
    context->setContextProperty(QStringLiteral("reportModels"), m_reportModels);
}

void Setup::cleanupTestCase()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace StationQmlTest

QUICK_TEST_MAIN_WITH_SETUP(station_qml, StationQmlTest::Setup)
