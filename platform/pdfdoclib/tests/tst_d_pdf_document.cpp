#include "d_pdf_document.h"
#include "d_pdf_image.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each page is filled with its own colour, so that a rendered page tells which one it is.
const QList<QColor> c_pageColours { Qt::red, Qt::blue };

bool writeTwoPagePdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A6));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int i = 0; i < c_pageColours.size(); ++i) {
        if (i > 0)
            writer.newPage();
        painter.fillRect(QRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(72).size()), c_pageColours.at(i));
    }
    return painter.end();
}

QColor centreColour(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TestDPdfDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pagesAreRenderedByZeroBasedIndex();
    void saveToImageWritesThePageIntoTheTemporaryLocation();
    void pagesOutsideTheDocumentRenderNothing();
    void loadRefusesWhatIsNoPdf();
    void fileNameWithPageNumber_data();
    void fileNameWithPageNumber();
    void imageItemCreatesInQmlAndFitsThePage();

private:
    QTemporaryDir m_dir;
    QString m_pdfPath;
};

void TestDPdfDocument::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_pdfPath = m_dir.filePath(QStringLiteral("Doc.PDF"));
    QVERIFY(writeTwoPagePdf(m_pdfPath));
}

void TestDPdfDocument::pagesAreRenderedByZeroBasedIndex()
{
    DPdfDocument document;
    QSignalSpy pageSpy(&document, &DPdfDocument::pageChanged);
    QVERIFY(document.load(m_pdfPath));
    QVERIFY(document.isLoaded());
    QCOMPARE(document.pageCount(), 2);
    QCOMPARE(document.pageNumber(), 0);
    QCOMPARE(centreColour(document.page()), QColor(Qt::red));

    pageSpy.clear();
    document.setPageNumber(1);
    QCOMPARE(pageSpy.count(), 1);
    const QImage second = document.page();
    QCOMPARE(centreColour(second), QColor(Qt::blue));
    // A6 at the default 150 dpi: 105 mm × 148 mm.
    QVERIFY(qAbs(second.width() - 620) <= 2);
    QVERIFY(qAbs(second.height() - 874) <= 2);

    document.close();
    QVERIFY(!document.isLoaded());
    QCOMPARE(document.pageCount(), 0);
    QCOMPARE(document.pageNumber(), 0);
    QVERIFY(document.page().isNull());
}

void TestDPdfDocument::saveToImageWritesThePageIntoTheTemporaryLocation()
{
    DPdfDocument document;
    QVERIFY(document.load(m_pdfPath));
    document.setPageNumber(1);
    const QString path = document.saveToImage();
    QCOMPARE(QFileInfo(path).fileName(), DPdfDocument::getFileNameWithPageNumber(m_pdfPath, 1));
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Doc_page_2.png"));
    QCOMPARE(QFileInfo(path).absolutePath(),
             QFileInfo(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).absoluteFilePath());
    const QImage written(path);
    QVERIFY(!written.isNull());
    QCOMPARE(centreColour(written), QColor(Qt::blue));
}

void TestDPdfDocument::pagesOutsideTheDocumentRenderNothing()
{
    DPdfDocument document;
    QVERIFY(document.load(m_pdfPath));
    for (const int index : { 2, -1 }) {
        document.setPageNumber(index);
        QCOMPARE(document.pageNumber(), index);
        QVERIFY(document.page().isNull());
        QVERIFY(document.saveToImage().isEmpty());
    }
    QVERIFY(!QFileInfo::exists(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                   .filePath(QStringLiteral("Doc_page_3.png"))));
}

void TestDPdfDocument::loadRefusesWhatIsNoPdf()
{
    const QString textPath = m_dir.filePath(QStringLiteral("notes.pdf"));
    QFile text(textPath);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("just some words\n");
    text.close();

    DPdfDocument document;
    QVERIFY(document.load(m_pdfPath));
    QVERIFY(!document.load(textPath));
    QVERIFY(!document.isLoaded());
    QVERIFY(!document.load(m_dir.filePath(QStringLiteral("missing.pdf"))));
    QVERIFY(document.saveToImage().isEmpty());
}

void TestDPdfDocument::fileNameWithPageNumber_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first page") << "manual.pdf" << 0 << "manual_page_1.png";
    QTest::newRow("upper-case suffix") << "Doc.PDF" << 2 << "Doc_page_3.png";
    QTest::newRow("folders dropped") << "/share/docs/../plan.pdf" << 4 << "plan_page_5.png";
    QTest::newRow("no pdf suffix") << "scan.v2" << 0 << "scan.v2_page_1.png";
}

void TestDPdfDocument::fileNameWithPageNumber()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, expected);
    QCOMPARE(DPdfDocument::getFileNameWithPageNumber(name, index), expected);
}

void TestDPdfDocument::imageItemCreatesInQmlAndFitsThePage()
{
    qmlRegisterType<DPdfDocument>("PdfDoc", 1, 0, "DPdfDocument");
    qmlRegisterType<DPdfImage>("PdfDoc", 1, 0, "DPdfImage");

    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("pdfPath"), m_pdfPath);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick 2.15
        import PdfDoc 1.0
        DPdfImage {
            width: 400; height: 400
            smooth: true
            property DPdfDocument document: DPdfDocument {}
            property bool loaded: document.load(pdfPath)
            image: document.page
        }
    )", QUrl());
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QVERIFY(component.errors().isEmpty());
    QVERIFY(root->property("loaded").toBool());

    auto *item = qobject_cast<DPdfImage *>(root.data());
    QVERIFY(item);
    QVERIFY(!item->image().isNull());
    // A6 is taller than wide: the page takes the whole height and keeps its ratio.
    QCOMPARE(item->paintedHeight(), 400.0);
    QVERIFY(qAbs(item->paintedWidth() - 400.0 * 105.0 / 148.0) < 2.0);

    QSignalSpy geometrySpy(item, &DPdfImage::paintedGeometryChanged);
    item->setHeight(200);
    QCOMPARE(geometrySpy.count(), 1);
    QCOMPARE(item->paintedHeight(), 200.0);

    QImage canvas(400, 200, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    item->paint(&painter);
    painter.end();
    QCOMPARE(canvas.pixelColor(200, 100), QColor(Qt::red));
    QCOMPARE(canvas.pixelColor(5, 100).alpha(), 0);
}

QTEST_MAIN(TestDPdfDocument)
#include "tst_d_pdf_document.moc"
