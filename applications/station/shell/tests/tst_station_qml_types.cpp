#include <station/shell/station_qml_types.h>

#include <core/d_app_data.h>
#include <station/common/d_folder_notification_item.h>
#include <pdfdoclib/d_pdf_document.h>
#include <station/common/d_selector_item_definition.h>
#include <test_support/held_folder.h>
#include <station/common/tests/selector_backend.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using StationTest::SelectorBackend;

// One object per row of the list "rows", each reading its row's item
// through modelData as the screens' delegates do.
const char c_rowsReader[] = R"(
import QtQml 2.15
import QtQml.Models 2.15
import App 1.0
Instantiator {
    model: rows
    delegate: QtObject {
        readonly property QtObject row: modelData
        readonly property string text: modelData.%1
        readonly property bool flag: modelData.%2
        function choose() { modelData.selectThis() }
    }
}
)";

// The rows of \a model as the reader above sees them, reading the text
// property \a text and the flag \a flag of each item.
class RowsReader
{
public:
    RowsReader(QAbstractItemModel *model, const char *text, const char *flag)
    {
        m_engine.rootContext()->setContextProperty(QStringLiteral("rows"), model);
        QQmlComponent component(&m_engine);
        component.setData(QString::fromLatin1(c_rowsReader).arg(text, flag).toUtf8(), QUrl());
        m_instantiator.reset(component.create());
        if (!m_instantiator) {
            errors = component.errorString();
            return;
        }
        const int count = m_instantiator->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QObject *row = nullptr;
            QMetaObject::invokeMethod(m_instantiator.get(), "objectAt", Q_RETURN_ARG(QObject *, row), Q_ARG(int, i));
            rows.append(row);
        }
    }

    QString errors;
    QList<QObject *> rows;

private:
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_instantiator;
};

// Takes a function mode as the application's invokables do.
class ModeTaker : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE bool take(DAppData::EnApplicationFunctionMode mode)
    {
        taken.append(mode);
        return true;
    }

    QList<DAppData::EnApplicationFunctionMode> taken;
};

// A one-page PDF report at \a path, its folder made.
bool writeReport(const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QPdfWriter writer(path);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.fillRect(QRect(0, 0, 100, 100), Qt::red);
    return painter.end();
}

} // namespace

// The module "App" 1.0 as the screens import it: what they create and what
// they only receive.
class TestStationQmlTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        registerStationQmlTypes();
        // A second call registers nothing twice.
        registerStationQmlTypes();
    }

    void types_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("creatable");
        QTest::newRow("BePopup") << "BePopup" << true;
        QTest::newRow("BeHelpContent") << "BeHelpContent" << true;
        QTest::newRow("file browser") << "BeFileBrowser" << true;
        QTest::newRow("file item") << "FileInfo" << true;
        QTest::newRow("file items") << "OLM_FileInfo" << false;
        QTest::newRow("device notifications") << "ListModel_DNotificationItem" << false;
        QTest::newRow("folder notifications") << "ListModel_DFolderNotificationItem" << false;
        QTest::newRow("selector choices") << "ListModel_DSelectorItemDefinition" << false;
        QTest::newRow("storage maintenance") << "BeMaintenanceStorage" << true;
        QTest::newRow("storage operation model") << "DMaintenanceOperationModel" << false;
        QTest::newRow("system") << "System" << false;
        QTest::newRow("serial device detector") << "BeSerialDeviceDetector" << false;
        QTest::newRow("USB device detector") << "BeUsbDeviceDetector" << false;
        QTest::newRow("user groups") << "BeConfigurationGroups" << true;
        QTest::newRow("users") << "BeConfigurationUsers" << true;
        QTest::newRow("validity date") << "BeValidityDateSelector" << true;
        QTest::newRow("tightening action editor") << "BeTighteningActionsEditor" << true;
        QTest::newRow("tightening action") << "TighteningActionData" << false;
    }

    void types()
    {
        QFETCH(QString, type);
        QFETCH(bool, creatable);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQml 2.15\nimport App 1.0\n%1 {}").arg(type).toUtf8(), QUrl());
        const std::unique_ptr<QObject> object(component.create());
        if (creatable) {
            QVERIFY2(object, qPrintable(component.errorString()));
            QCOMPARE(QString::fromLatin1(object->metaObject()->className()), type);
        } else {
            QVERIFY(!object);
            // Known to the module, but an interface only.
            QVERIFY2(component.errorString().contains(QStringLiteral("interface")), qPrintable(component.errorString()));
        }
    }

    // The screens pass a function mode by its AppData number.
    void functionModeFromQml()
    {
        ModeTaker taker;
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("taker"), &taker);
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\nimport App 1.0\n"
                          "QtObject { property bool answer: taker.take(AppData.CeAfmProduction) }",
                          QUrl());
        const std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QVERIFY(object->property("answer").toBool());
        QCOMPARE(taker.taken, QList<DAppData::EnApplicationFunctionMode> { DAppData::CeAfmProduction });
    }

    // A choice made from QML comes back to the rows' bindings: both rows
    // with the key chosen read as selected.
    void selectorRowsFromQml()
    {
        OLM_DSelectorItemDefinition model;
        model.append(QSharedPointer<DSelectorItemDefinition>::create(1, QStringLiteral("Video")));
        model.append(QSharedPointer<DSelectorItemDefinition>::create(3, QStringLiteral("PDF")));
        model.append(QSharedPointer<DSelectorItemDefinition>::create(3, QStringLiteral("Document")));
        SelectorBackend backend;
        QVERIFY(connectSelectSignalOfSelectorModel(&model, &backend, &SelectorBackend::sigMediaTypeSelected));

        const RowsReader reader(&model, "name", "selected");
        QVERIFY2(reader.errors.isEmpty(), qPrintable(reader.errors));
        const QList<QObject *> &rows = reader.rows;
        QCOMPARE(rows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(rows.at(i));
            QCOMPARE(rows.at(i)->property("row").value<QObject *>(), model.m_items.at(i).data());
            QVERIFY(!rows.at(i)->property("flag").toBool());
        }
        QCOMPARE(rows.at(2)->property("text").toString(), QStringLiteral("Document"));

        QVERIFY(QMetaObject::invokeMethod(rows.at(1), "choose"));
        QTRY_VERIFY(rows.at(2)->property("flag").toBool());
        QVERIFY(rows.at(1)->property("flag").toBool());
        QVERIFY(!rows.at(0)->property("flag").toBool());
    }

    // A folder's report reaches the bar's bindings.
    void folderRowsFromQml()
    {
        OLM_DFolderNotificationItem model;
        const auto folder = QSharedPointer<DFolderNotificationItem>::create(
            QStringLiteral("share"), QStringLiteral("samba"), QStringLiteral("//server/share"));
        model.append(folder);

        const RowsReader reader(&model, "statusMessage", "isRetrying");
        QVERIFY2(reader.errors.isEmpty(), qPrintable(reader.errors));
        QCOMPARE(reader.rows.size(), 1);
        QObject *row = reader.rows.first();
        QVERIFY(row);
        QVERIFY(!row->property("flag").toBool());

        folder->updateFromStatusData({ { "state", "failed" }, { "errorMessage", "Host down" } });
        QCOMPARE(row->property("text").toString(), QStringLiteral("Host down"));
        folder->updateFromStatusData({ { "state", "mounting" } });
        QVERIFY(row->property("flag").toBool());
    }

    // The registration hands the PDF documents the folder probe: a report
    // on a share whose server went away is given up within the probe's
    // bound, and read once the share answers again.
    void pdfDocumentsLookThroughTheFolderProbe()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString share = dir.filePath(QStringLiteral("share"));
        const QString report = share + QStringLiteral("/report.pdf");
        QVERIFY(writeReport(report));
        StationTest::HeldFolder held(share);

        DPdfDocument document;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!document.load(report));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(document.errorCode(), int(DPdfDocument::CePdeFileNotFound));
        QVERIFY2(document.errorMessage().contains(QRegularExpression(QStringLiteral("does.not.answer"))),
                 qPrintable(document.errorMessage()));

        // Once no look into the share is left out, the next load looks
        // again and reads the report. The short bound was the dead share's:
        // one that answers again is waited for as long as anything a test
        // waits for, so that the verdict does not ride on the machine's speed.
        QVERIFY(held.answerAgain());
        QCOMPARE(DFolderProbe::readWaitMs(), StationTest::c_eventuallyMs);
        QVERIFY2(document.load(report), qPrintable(document.errorMessage()));
        QCOMPARE(document.errorCode(), int(DPdfDocument::CePdeNone));
    }

    // The screens' documents load on a worker: the caller goes on at once,
    // the document says it is loading, and its outcome comes by signal,
    // that the folder does not answer while the share is silent, the
    // document once it answers. A load replaced by another is not taken.
    void pdfDocumentsLoadLaterOnAWorker()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString share = dir.filePath(QStringLiteral("share"));
        const QString report = share + QStringLiteral("/report.pdf");
        QVERIFY(writeReport(report));
        auto held = std::make_unique<StationTest::HeldFolder>(share);
        DPdfDocument document;
        QSignalSpy finished(&document, &DPdfDocument::loadFinished);

        document.loadLater(report);
        QVERIFY(document.isLoading());
        QCOMPARE(finished.count(), 0);
        QVERIFY(finished.wait());
        QCOMPARE(finished.first(), QVariantList { false });
        QVERIFY(!document.isLoading());
        QVERIFY2(document.errorMessage().contains(QRegularExpression(QStringLiteral("does.not.answer"))),
                 qPrintable(document.errorMessage()));

        QVERIFY(held->answerAgain());
        held.reset();
        // Replaced before its answer: only the second load is told.
        document.loadLater(dir.filePath(QStringLiteral("missing.pdf")));
        document.loadLater(report);
        QVERIFY(finished.wait());
        QCOMPARE(finished.count(), 2);
        QCOMPARE(finished.last(), QVariantList { true });
        QVERIFY(document.isLoaded());
        QCOMPARE(document.filePath(), report);
    }
};

QTEST_MAIN(TestStationQmlTypes)
#include "tst_station_qml_types.moc"
