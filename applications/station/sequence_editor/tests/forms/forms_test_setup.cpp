// The step parameter forms under Qt Quick Test, offscreen. Every test
// file's engine gets the App 1.0 types, the program's fonts and glyphs,
// and the context properties the forms read: "application", "editor",
// "informationServer" and "system" are the test's stand-ins (they record
// what the forms ask of them), the application's stand-in serving as the
// singleton WorkplaceController too; "sequence" is a real new sequence and
// "stepRecords" makes real step records of it; "directories" is the real
// folder configuration over a throw-away station folder.

#include <station/sequence_editor/tests/forms/data_exchange_files.h>
#include <configuration/directories.h>
#include "fake_sync_manager.h"
#include <station/sequence_editor/tests/forms/forms_fakes.h>
#ifdef FORMS_TEST_REAL_EDITOR
#include <station/sequence_editor/tests/forms/graph_editor_bench.h>
#endif
#include <station/shell/glyph.h>
#include <sequencer/controller/lib_sequencer.h>
#include <sequencer/model/node_info.h>
#include <station/shell/station_qml_types.h>
#include <station/sequence_editor/tests/forms/step_records.h>
#include "storage_roots.h"
#include <test_support/temporary_station.h>
#include <station/workplace/workplace_controller.h>

#include <QFile>

#include <QFont>
#include <QJsonObject>
#include <QJsonValue>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuickTest>

#include <memory>

namespace FormsTest {

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        // The offscreen platform offers no OpenGL.
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);

        m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
        if (!m_glyph)
            qFatal("The icon font's glyph table is missing from the resources");
        QGuiApplication::setFont(QFont(registerTextFonts(QStringLiteral(":/fonts/"))));

        // The sequences' working folders go into the throw-away station folder too.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_station.path()));
        m_application = new FakeApplication(this);
        WorkplaceController::registerQmlSingleton(m_application);
        m_editor = new FakeEditor(this);
        m_editor->setTopology(m_application);
        m_informationServer = new FakeInformationServer(this);
        m_system = new FakeSystem(this);
        m_stepRecords = new StepRecords(this);
        m_dataExchangeFiles = new DataExchangeFiles(m_stepRecords, this);
#ifdef FORMS_TEST_REAL_EDITOR
        m_bench = new GraphEditorBench(m_glyph, this);
#endif

        // The station's folders, rooted in the throw-away station folder;
        // no synchronisation runs.
        if (!SysconfigTest::useStorageRoots(m_station.path()))
            qFatal("The throw-away station folder cannot hold the station's storage");
        m_sync = std::make_unique<SysconfigTest::FakeSyncManagerFactory>(true);
        m_directories = new Directories(m_station.filePath(QStringLiteral("sync_tracker.db")),
                                        m_station.filePath(QStringLiteral("trash")), QString(), 60000, QStringList(),
                                        this);
        QJsonValue folders(QJsonObject { { QStringLiteral("general"), QJsonObject() } });
        m_directories->loadSettings(folders);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        registerStationQmlTypes();
        NodeInfo::registerQmlTypes();
        Sequencer::registerQmlTypes();

        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
        context->setContextProperty(QStringLiteral("application"), m_application);
        context->setContextProperty(QStringLiteral("editor"), m_editor);
        context->setContextProperty(QStringLiteral("informationServer"), m_informationServer);
        context->setContextProperty(QStringLiteral("system"), m_system);
        context->setContextProperty(QStringLiteral("sequence"), m_stepRecords->sequence());
        context->setContextProperty(QStringLiteral("stepRecords"), m_stepRecords);
        context->setContextProperty(QStringLiteral("directories"), m_directories);
#ifdef FORMS_TEST_REAL_EDITOR
        // The forms whose effect needs a step graph work on a real editor,
        // recorded, and on its own sequence.
        context->setContextProperty(QStringLiteral("editor"), m_bench->recordingEditor());
        context->setContextProperty(QStringLiteral("sequence"), m_bench->sequence());
        context->setContextProperty(QStringLiteral("bench"), m_bench);
#endif
        context->setContextProperty(QStringLiteral("testFiles"), m_dataExchangeFiles);
    }

private:
    StationTest::TemporaryStation m_station;
    std::unique_ptr<SysconfigTest::FakeSyncManagerFactory> m_sync;
    Directories *m_directories = nullptr;
    Glyph *m_glyph = nullptr;
    FakeApplication *m_application = nullptr;
    FakeEditor *m_editor = nullptr;
    FakeInformationServer *m_informationServer = nullptr;
    FakeSystem *m_system = nullptr;
    StepRecords *m_stepRecords = nullptr;
#ifdef FORMS_TEST_REAL_EDITOR
    GraphEditorBench *m_bench = nullptr;
#endif
    DataExchangeFiles *m_dataExchangeFiles = nullptr;
};

} // namespace FormsTest

QUICK_TEST_MAIN_WITH_SETUP(sequence_editor_forms, FormsTest::Setup)

#include "forms_test_setup.moc"
