#pragma once

#include <QObject>

class Glyph;
class ReportModels;
class QQmlEngine;

namespace StationQmlTest {

class FakeApplication;
class FakeWorkplaceController;
class FakeLaunchController;
class FakeAccessControlManager;
class FakeSequencer;
class FakeDateTime;
class RunObjectsFixture;
class PdfFixture;
class MediaObjectsFixture;
class FakeDirectories;
class FakeEditor;
class FakeSequence;
class FakeBeConfig;

// Gives the engine of each test file what the station's components read:
// the App 1.0 types and the context properties "application",
// "accessControlManager", "sequencer", "dateTime" and "glyphFont". The
// first four are small fakes with the invokables and signals of the real
// ones, which the tests drive and read back ("application.logLines",
// "accessControlManager.grantedRoles" …); "glyphFont" is the program's own
// glyph table over the fonts of the resources, which are also the
// application's text fonts. The singleton WorkplaceController of
// Station.Workplace is a fake of the same kind ("WorkplaceController.calls").
class Setup : public QObject
{
    Q_OBJECT

public:
    Setup();
    ~Setup() override;

public Q_SLOTS:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *engine);
    /*!
     * After the last test file: deletes what the last test's window left
     * for deletion later (a closing popup's dimmer), since no event loop
     * runs any more to do it and the run would end with it still there.
     */
    void cleanupTestCase();

private:
    FakeApplication *m_application = nullptr;
    // The singleton WorkplaceController of Station.Workplace.
    FakeWorkplaceController *m_workplace = nullptr;
    FakeLaunchController *m_launchController = nullptr;
    FakeAccessControlManager *m_accessControlManager = nullptr;
    FakeSequencer *m_sequencer = nullptr;
    FakeDateTime *m_dateTime = nullptr;
    Glyph *m_glyph = nullptr;
    RunObjectsFixture *m_runObjects = nullptr;
    PdfFixture *m_pdfFixture = nullptr;
    // The media views' sequence, media and step nodes.
    MediaObjectsFixture *m_mediaObjects = nullptr;

    // What the file selector takes the chosen files into.
    FakeDirectories *m_directories = nullptr;
    FakeEditor *m_editor = nullptr;
    FakeSequence *m_sequence = nullptr;
    FakeBeConfig *m_beConfig = nullptr;

    // The results viewer's shown file: the reports library's own models.
    ReportModels *m_reportModels = nullptr;
};

} // namespace StationQmlTest
