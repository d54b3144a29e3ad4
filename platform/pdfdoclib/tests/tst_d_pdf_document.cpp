/*
 * Exercises the document and the image item against PDFs written on the spot, whose pages each
 * have one flat colour, so that the colour at the centre of a rendered picture identifies its
 * page. initTestCase() writes a two-page and a five-page file into a temporary folder, and the
 * tests that need a document load them into one of their own. The file probe and the file reader
 * are process-wide, so the tests that set them take them out again before their first check.
 * Signal spies count the notifications, and two tests create the objects through a QML engine.
 */
#include <pdfdoclib/d_pdf_document.h>
#include <pdfdoclib/d_pdf_image.h>
#include <test_support/station_texts.h>

#include <QDir>
#include <QFile>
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
// Entry i is the colour of page index i; the tests look up the expected colour that way.
const QList<QColor> c_fivePageColours { Qt::red, Qt::blue, Qt::green, Qt::yellow, Qt::cyan };

bool writeColouredPdf(const QString &path, const QList<QColor> &colours)
{
    QPdfWriter writer(path);
    // At 72 dots per inch a painter unit is one point, which matches the paintRectPixels(72) used
    // for the fill.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A6));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int i = 0; i < colours.size(); ++i) {
        // The painter begins on a page already, so a break goes before each page but the first;
        // otherwise the file would hold one page too many.
        if (i > 0)
            writer.newPage();
        painter.fillRect(QRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(72).size()), colours.at(i));
    }
    return painter.end();
}

/*
 * A one-page PDF under the standard security handler whose user password
 * is not empty: poppler opens it and reports it locked. The key entries are
 * arbitrary bytes, which no empty password matches.
 */
bool writeLockedPdf(const QString &path)
{
    // Both key entries are 32 bytes long, as this handler needs them, and go in as 64 hex digits.
    const QByteArray key(32, '\x5a');
    const QList<QByteArray> objects {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Filter /Standard /V 1 /R 2 /Length 40 /P -44 /O <" + key.toHex() + "> /U <" + key.toHex() + "> >>",
    };
    QByteArray pdf("%PDF-1.4\n");
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at the object's first
        // byte: the first one is 9, the length of the header line. Object numbers are the list
        // index plus 1, so the order of the list fixes the references: 1 is the catalog, 4 the
        // encryption dictionary.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int xref = pdf.size();
    // The count includes the free entry for object 0, so four objects give "0 5" here and a size
    // of 5 in the trailer.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // A cross-reference entry is exactly 20 bytes: offset 9 is written as 0000000009, and the
    // space before the newline is part of the length.
    for (const int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // The file identifier goes into the key derivation of this handler, so the encrypted file
    // carries one.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
        + " /Root 1 0 R /Encrypt 4 0 R /ID [<" + QByteArray(16, '\x11').toHex() + "> <"
        + QByteArray(16, '\x11').toHex() + ">] >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(path);
    // A short write counts as a failure, too.
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}

/*
 * Creates the QML object of \a qml (module "PdfDoc" 1.0) on \a engine, with
 * the context property "pdfPath" set to \a pdfPath; null, with the errors
 * in \a errors, when it cannot be created.
 */
QObject *createFromQml(QQmlEngine &engine, const QString &pdfPath, const QByteArray &qml, QString *errors)
{
    qmlRegisterType<DPdfDocument>("PdfDoc", 1, 0, "DPdfDocument");
    qmlRegisterType<DPdfImage>("PdfDoc", 1, 0, "DPdfImage");
    // Set before create(), because the bindings are evaluated during creation and read pdfPath
    // then.
    engine.rootContext()->setContextProperty(QStringLiteral("pdfPath"), pdfPath);
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    // Guarded until the errors have been looked at: an object that came along with errors is
    // deleted on return.
    QScopedPointer<QObject> object(component.create());
    *errors = component.errorString();
    // take() hands the object to the caller, which must destroy it before the engine. Both callers
    // do so by declaring the engine first.
    return component.errors().isEmpty() ? object.take() : nullptr;
}

// The centre lies away from the unpainted margins, so the plain fill colour is found there: pixel
// 310, 437 of a 620 × 874 picture. A null image yields an invalid colour, which equals none of the
// expected ones.
QColor centreColour(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

// QtTest runs the private slots as tests, initTestCase() before the others. A slot ending in _data
// fills a table for its namesake, which then runs once per row.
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
    void loadReportsWhyItFailed_data();
    void loadReportsWhyItFailed();
    void closeAndResetForgetTheError();
    void theFileProbeDecidesBeforeReading_data();
    void theFileProbeDecidesBeforeReading();
    void theFileReaderGivesTheDocument_data();
    void theFileReaderGivesTheDocument();
    void aShownReportOutlivesItsFile_data();
    void aShownReportOutlivesItsFile();
    void navigationStaysInsideTheSegment_data();
    void navigationStaysInsideTheSegment();
    void segmentIsKeptSortedAndAcrossLoads();
    void segmentOutsideTheDocumentIsReported();
    void navigationFollowsAPageSelectedOutsideTheSegment();
    void pageSizeIsThePageInPoints();
    void documentIsDrivenFromQml();

private:
    // Removes the folder and the files in it when the test object is destroyed.
    QTemporaryDir m_dir;
    // Two pages, red and blue. The upper-case suffix is deliberate input for the picture name
    // check.
    QString m_pdfPath;
    // Five pages, coloured as in c_fivePageColours.
    QString m_fivePagePath;
};

// A check that fails here keeps QtTest from running the tests, so none of them starts without its
// files.
void TestDPdfDocument::initTestCase()
{
    // The error messages are read as the person reads them.
    QVERIFY(StationTest::installStationTexts());
    QVERIFY(m_dir.isValid());
    m_pdfPath = m_dir.filePath(QStringLiteral("Doc.PDF"));
    QVERIFY(writeColouredPdf(m_pdfPath, c_pageColours));
    m_fivePagePath = m_dir.filePath(QStringLiteral("five.pdf"));
    QVERIFY(writeColouredPdf(m_fivePagePath, c_fivePageColours));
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

    // load() has emitted pageChanged itself; emptied, the spy counts the selection alone.
    pageSpy.clear();
    document.setPageNumber(1);
    QCOMPARE(pageSpy.count(), 1);
    const QImage second = document.page();
    QCOMPARE(centreColour(second), QColor(Qt::blue));
    // A6 at the default 150 dpi: 105 mm × 148 mm.
    QVERIFY(qAbs(second.width() - 620) <= 2);
    // 148 mm / 25.4 × 150 gives 874.0 dots and 105 mm gives 620.1; the two dots allow for
    // rounding.
    QVERIFY(qAbs(second.height() - 874) <= 2);

    // Page 1 is selected at this point, so the 0 checked below shows that close() resets the index
    // as well as the file.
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
    // The literal pins what the line above only compares with the helper: index 1 becomes page 2,
    // and ".PDF" is cut whatever its case.
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Doc_page_2.png"));
    QCOMPARE(QFileInfo(path).absolutePath(),
             QFileInfo(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).absoluteFilePath());
    // Read back from disk, so the encoding and the commit of the file are covered along with the
    // rendering.
    const QImage written(path);
    QVERIFY(!written.isNull());
    QCOMPARE(centreColour(written), QColor(Qt::blue));
}

void TestDPdfDocument::pagesOutsideTheDocumentRenderNothing()
{
    DPdfDocument document;
    QVERIFY(document.load(m_pdfPath));
    // 2 is one past the last index and -1 one before the first. The setter stores both as given;
    // the range is checked in page(), and saveToImage() gives up on the null picture before it
    // forms a path.
    for (const int index : { 2, -1 }) {
        document.setPageNumber(index);
        QCOMPARE(document.pageNumber(), index);
        QVERIFY(document.page().isNull());
        QVERIFY(document.saveToImage().isEmpty());
    }
    // Doc_page_3.png is the name index 2 would have been saved under.
    QVERIFY(!QFileInfo::exists(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                   .filePath(QStringLiteral("Doc_page_3.png"))));
}

void TestDPdfDocument::loadRefusesWhatIsNoPdf()
{
    const QString textPath = m_dir.filePath(QStringLiteral("notes.pdf"));
    QFile text(textPath);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("just some words\n");
    // Closed before the load, so that the buffered words are in the file by then.
    text.close();

    DPdfDocument document;
    // A good document is held first: load() closes it before looking at the new file, so a refusal
    // must leave nothing loaded.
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
    // The index counts from 0, the number in the name from 1.
    QTest::newRow("first page") << "manual.pdf" << 0 << "manual_page_1.png";
    QTest::newRow("upper-case suffix") << "Doc.PDF" << 2 << "Doc_page_3.png";
    // Just the last part of the path is used, so the ".." in it does not matter.
    QTest::newRow("folders dropped") << "/share/docs/../plan.pdf" << 4 << "plan_page_5.png";
    // No suffix other than ".pdf" is cut; ".v2" stays in the name.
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
    QQmlEngine engine;
    QString errors;
    // One binding loads the file and another takes the picture, both while the object is being
    // created. The item must end up with the loaded page whichever of the two is evaluated first.
    QScopedPointer<QObject> root(createFromQml(engine, m_pdfPath, R"(
        import QtQuick 2.15
        import PdfDoc 1.0
        DPdfImage {
            width: 400; height: 400
            smooth: true
            property DPdfDocument document: DPdfDocument {}
            property bool loaded: document.load(pdfPath)
            image: document.page
        }
    )", &errors));
    QVERIFY2(root, qPrintable(errors));
    QVERIFY(root->property("loaded").toBool());

    auto *item = qobject_cast<DPdfImage *>(root.data());
    QVERIFY(item);
    QVERIFY(!item->image().isNull());
    // A6 is taller than wide: the page takes the whole height and keeps its ratio.
    QCOMPARE(item->paintedHeight(), 400.0);
    // 400 × 105 / 148 is 283.8; the tolerance is there because the rendered picture has whole
    // pixels.
    QVERIFY(qAbs(item->paintedWidth() - 400.0 * 105.0 / 148.0) < 2.0);

    QSignalSpy geometrySpy(item, &DPdfImage::paintedGeometryChanged);
    // The item is now 400 × 200, so the height limits the page again and it shrinks to about 142 ×
    // 200. Width and height change in one recomputation, hence a single signal.
    item->setHeight(200);
    QCOMPARE(geometrySpy.count(), 1);
    QCOMPARE(item->paintedHeight(), 200.0);

    QImage canvas(400, 200, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // paint() is called directly on an image, which needs no window or scene.
    item->paint(&painter);
    painter.end();
    // The centred page covers x from about 129 to 271: x 200 hits it, while x 5 lies in the strip
    // beside it, which must stay transparent.
    QCOMPARE(canvas.pixelColor(200, 100), QColor(Qt::red));
    QCOMPARE(canvas.pixelColor(5, 100).alpha(), 0);
}

void TestDPdfDocument::loadReportsWhyItFailed_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("errorCode");
    // The rows for the missing file, the folder and the password carry no content; the test
    // prepares those cases by file name.
    QTest::newRow("missing file") << "missing.pdf" << QByteArray() << int(DPdfDocument::CePdeFileNotFound);
    QTest::newRow("text file") << "words.pdf" << QByteArray("just some words\n")
                               << int(DPdfDocument::CePdeInvalidDocument);
    // The file exists and reads as zero bytes, so the refusal comes from parsing and not from the
    // look at the file.
    QTest::newRow("empty file") << "empty.pdf" << QByteArray("") << int(DPdfDocument::CePdeInvalidDocument);
    QTest::newRow("truncated pdf") << "cut.pdf" << QByteArray("%PDF-1.4\n1 0 obj\n<< /Type")
                                   << int(DPdfDocument::CePdeInvalidDocument);
    // A folder is no regular file, so the look answers FileAbsent, as it does for a missing one.
    QTest::newRow("folder") << "folder.pdf" << QByteArray() << int(DPdfDocument::CePdeFileNotFound);
    QTest::newRow("password") << "locked.pdf" << QByteArray() << int(DPdfDocument::CePdeLocked);
}

void TestDPdfDocument::loadReportsWhyItFailed()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(int, errorCode);

    const QString path = m_dir.filePath(fileName);
    // The name picks the preparation. "missing.pdf" matches no branch, so nothing is created for
    // it.
    if (fileName == QLatin1String("locked.pdf")) {
        QVERIFY(writeLockedPdf(path));
    } else if (fileName == QLatin1String("folder.pdf")) {
        QVERIFY(QDir(m_dir.path()).mkpath(fileName));
    } else if (fileName != QLatin1String("missing.pdf")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
    }

    DPdfDocument document;
    // A document must be held before the failing load, or there would be no change of status to
    // count.
    QVERIFY(document.load(m_pdfPath));
    QCOMPARE(document.status(), DPdfDocument::CePdsReady);
    QCOMPARE(document.errorCode(), 0);
    // Attached after the good load, so the spies count just what the failing one emits.
    QSignalSpy statusSpy(&document, &DPdfDocument::statusChanged);
    QSignalSpy errorSpy(&document, &DPdfDocument::errorChanged);

    QVERIFY(!document.load(path));
    QCOMPARE(document.errorCode(), errorCode);
    QVERIFY2(document.errorMessage().contains(path), qPrintable(document.errorMessage()));
    // close() inside load() resets the error as well, but it was none already, and setError() is
    // silent when nothing changes. The one signal is the failure itself.
    QCOMPARE(errorSpy.count(), 1);
    // The document held before is gone: nothing of it is shown beside the error.
    QVERIFY(!document.isLoaded());
    QCOMPARE(document.status(), DPdfDocument::CePdsUnavailable);
    // This signal comes from close(); a load that fails adds no second one.
    QCOMPARE(statusSpy.count(), 1);
    QCOMPARE(document.pageCount(), 0);
    QVERIFY(document.page().isNull());
    QVERIFY(document.filePath().isEmpty());

    // A good file afterwards starts afresh.
    QVERIFY(document.load(m_pdfPath));
    QCOMPARE(document.errorCode(), 0);
    QVERIFY(document.errorMessage().isEmpty());
}

// The probe the application sets is asked before the file is read: a
// share whose server went away is not read while it stays silent, and its
// answer is reported. Without a probe the file is looked at directly.
void TestDPdfDocument::theFileProbeDecidesBeforeReading_data()
{
    QTest::addColumn<QString>("probe");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("message");

    // The empty name means that no probe is set, so the file itself is looked at.
    QTest::newRow("no probe") << "" << true << "";
    QTest::newRow("present") << "present" << true << "";
    QTest::newRow("absent") << "absent" << false << "There is no file";
    QTest::newRow("not answering") << "not answering" << false << "does not answer";
}

void TestDPdfDocument::theFileProbeDecidesBeforeReading()
{
    QFETCH(QString, probe);
    QFETCH(bool, loaded);
    QFETCH(QString, message);

    QStringList asked;
    if (!probe.isEmpty()) {
        DPdfDocument::setFileProbe([&](const QString &path) {
            asked.append(path);
            if (probe == QLatin1String("present"))
                return DPdfDocument::FilePresent;
            return probe == QLatin1String("absent") ? DPdfDocument::FileAbsent : DPdfDocument::FileNotAnswering;
        });
    }

    DPdfDocument document;
    const bool result = document.load(m_pdfPath);
    // Taken out before the first check: the lambda refers to locals of this function, and a
    // failing QCOMPARE returns at once, which would leave the process-wide probe pointing at
    // variables that are gone.
    DPdfDocument::setFileProbe({});
    QCOMPARE(result, loaded);
    QCOMPARE(document.isLoaded(), loaded);
    // The probe must be asked exactly once, with the path as it was given.
    const QStringList askedFor = probe.isEmpty() ? QStringList() : QStringList { m_pdfPath };
    QCOMPARE(asked, askedFor);
    if (loaded) {
        QCOMPARE(document.errorCode(), 0);
        return;
    }
    // An absent file and a silent folder share this code; only the message tells them apart.
    QCOMPARE(document.errorCode(), int(DPdfDocument::CePdeFileNotFound));
    QVERIFY2(document.errorMessage().contains(message), qPrintable(document.errorMessage()));
    QVERIFY2(document.errorMessage().contains(m_pdfPath), qPrintable(document.errorMessage()));

    // With the probe gone the same file loads.
    QVERIFY(document.load(m_pdfPath));
}

// The reader the application sets reads the whole file, bounded as the
// probe is; the document is what it read.
void TestDPdfDocument::theFileReaderGivesTheDocument_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("message");

    // A page count of 0 marks the rows in which the load must fail.
    QTest::newRow("read") << "read" << 5 << "";
    QTest::newRow("unreadable") << "unreadable" << 0 << "cannot be read";
    QTest::newRow("not answering") << "not answering" << 0 << "does not answer";
}

void TestDPdfDocument::theFileReaderGivesTheDocument()
{
    QFETCH(QString, reader);
    QFETCH(int, pages);
    QFETCH(QString, message);
    // The reader returns the bytes of another file than the one asked for. m_pdfPath has two
    // pages, so a count of five proves that the document came from the reader.
    QFile five(m_fivePagePath);
    QVERIFY(five.open(QIODevice::ReadOnly));
    const QByteArray fivePages = five.readAll();

    QStringList asked;
    // With a reader set and no probe, the look before reading answers FilePresent without touching
    // the file, so the outcome is the reader's alone.
    DPdfDocument::setFileReader([&](const QString &path, QByteArray *contents) {
        asked.append(path);
        if (reader == QLatin1String("read")) {
            *contents = fivePages;
            return DPdfDocument::FilePresent;
        }
        // FileAbsent from the reader follows a look that said FilePresent, so it is reported as
        // "cannot be read" and not as "There is no file".
        return reader == QLatin1String("unreadable") ? DPdfDocument::FileAbsent : DPdfDocument::FileNotAnswering;
    });
    DPdfDocument document;
    const bool result = document.load(m_pdfPath);
    // Removed before the checks for the same reason as the probe: the lambda refers to locals.
    DPdfDocument::setFileReader({});
    QCOMPARE(asked, QStringList { m_pdfPath });
    QCOMPARE(result, pages > 0);
    QCOMPARE(document.pageCount(), pages);
    if (pages > 0) {
        // The document keeps the path it was asked for, wherever the bytes came from.
        QCOMPARE(document.filePath(), m_pdfPath);
        document.goToLastPage();
        QCOMPARE(centreColour(document.page()), QColor(Qt::cyan));
        return;
    }
    QCOMPARE(document.errorCode(), int(DPdfDocument::CePdeFileNotFound));
    QVERIFY2(document.errorMessage().contains(message), qPrintable(document.errorMessage()));
    QVERIFY2(document.errorMessage().contains(m_pdfPath), qPrintable(document.errorMessage()));
}

// A report shown while its file goes: removed with its folder (a share
// unmounted), cut short, or written over in place. Every page is still
// drawn as it was, none read from the file again.
void TestDPdfDocument::aShownReportOutlivesItsFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("the file removed") << "remove";
    QTest::newRow("its folder removed") << "remove folder";
    QTest::newRow("the file cut short") << "truncate";
    QTest::newRow("the file written over") << "overwrite";
}

void TestDPdfDocument::aShownReportOutlivesItsFile()
{
    QFETCH(QString, change);
    // A folder of its own, since the test damages what is in it; the files in m_dir are shared
    // with the other tests.
    QTemporaryDir share;
    QVERIFY(share.isValid());
    const QString folder = share.filePath(QStringLiteral("reports"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/report.pdf");
    QVERIFY(QFile::copy(m_fivePagePath, path));

    DPdfDocument document;
    QVERIFY(document.load(path));
    QCOMPARE(centreColour(document.page()), QColor(Qt::red));

    QFile file(path);
    if (change == QLatin1String("remove")) {
        QVERIFY(file.remove());
    } else if (change == QLatin1String("remove folder")) {
        QVERIFY(QDir(folder).removeRecursively());
    } else if (change == QLatin1String("truncate")) {
        // The cut takes the end of the file, where a PDF keeps its cross-reference table and
        // trailer, so what remains could not be opened normally.
        QVERIFY(file.resize(file.size() / 3));
    } else {
        // In place, as a copy over the share writes it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Exactly as long as the file, so that no byte of the old document survives and the size
        // stays the same.
        const QByteArray garbage(int(file.size()), 'x');
        QCOMPARE(file.write(garbage), qint64(garbage.size()));
        file.close();
    }

    QCOMPARE(document.pageCount(), 5);
    // Page 0 was drawn before the change, the other four were not: their colours can come only
    // from the bytes held in memory.
    for (int index = 1; index < c_fivePageColours.size(); ++index) {
        document.goToNextPage();
        QCOMPARE(document.pageNumber(), index);
        QCOMPARE(centreColour(document.page()), c_fivePageColours.at(index));
    }
    // The loop ended on the last page, so that one is saved. The stored path supplies only the
    // name of the picture.
    QCOMPARE(centreColour(QImage(document.saveToImage())), QColor(Qt::cyan));
    QVERIFY(document.pageSize().isValid());
    QCOMPARE(document.errorCode(), 0);
}

void TestDPdfDocument::closeAndResetForgetTheError()
{
    DPdfDocument document;
    QVERIFY(!document.load(m_dir.filePath(QStringLiteral("absent.pdf"))));
    QCOMPARE(document.errorCode(), int(DPdfDocument::CePdeFileNotFound));
    QSignalSpy errorSpy(&document, &DPdfDocument::errorChanged);
    document.reset();
    QCOMPARE(document.errorCode(), 0);
    QVERIFY(document.errorMessage().isEmpty());
    QCOMPARE(errorSpy.count(), 1);
    // A second reset() finds no error to clear, so the count stays at 1.
    document.reset();
    QCOMPARE(errorSpy.count(), 1);

    QVERIFY(!document.load(m_dir.filePath(QStringLiteral("absent.pdf"))));
    document.close();
    QCOMPARE(document.errorCode(), 0);

    // reset() keeps the document and the selected page.
    QVERIFY(document.load(m_fivePagePath));
    // Index 9 is beyond the five pages, which leaves nothing visible and raises an error while the
    // document stays loaded.
    document.setSegment({ 9 });
    QCOMPARE(document.errorCode(), int(DPdfDocument::CePdeNoVisiblePage));
    // Selecting a page neither checks the segment nor touches the error, so the error is still
    // there for reset() to clear.
    document.setPageNumber(3);
    document.reset();
    QCOMPARE(document.errorCode(), 0);
    QVERIFY(document.isLoaded());
    QCOMPARE(document.pageNumber(), 3);
    QCOMPARE(document.segment(), QList<int>({ 9 }));
}

void TestDPdfDocument::navigationStaysInsideTheSegment_data()
{
    QTest::addColumn<QList<int>>("segment");
    QTest::addColumn<QList<int>>("visible");
    QTest::newRow("every page") << QList<int>() << QList<int>({ 0, 1, 2, 3, 4 });
    QTest::newRow("gap in the middle") << QList<int>({ 0, 1, 2, 4 }) << QList<int>({ 0, 1, 2, 4 });
    // Order and repeats are lost: 4, 1, 4, 3, 1 is kept as 1, 3, 4.
    QTest::newRow("unsorted with repeats") << QList<int>({ 4, 1, 4, 3, 1 }) << QList<int>({ 1, 3, 4 });
    // 5 and 8 lie past the last index, 4. As long as one page remains, the missing ones are not
    // reported.
    QTest::newRow("pages beyond the document dropped") << QList<int>({ 2, 5, 8 }) << QList<int>({ 2 });
    QTest::newRow("one page") << QList<int>({ 3 }) << QList<int>({ 3 });
}

void TestDPdfDocument::navigationStaysInsideTheSegment()
{
    QFETCH(QList<int>, segment);
    QFETCH(QList<int>, visible);

    DPdfDocument document;
    // Set before the load: a segment needs no document, and load() uses it to choose the page it
    // opens on.
    document.setSegment(segment);
    QVERIFY(document.load(m_fivePagePath));
    QCOMPARE(document.pageCount(), 5);
    QCOMPARE(document.visiblePages(), visible);
    QCOMPARE(document.visiblePageCount(), visible.size());
    QCOMPARE(document.errorCode(), 0);

    // load() opens on the first visible page.
    QCOMPARE(document.pageNumber(), visible.first());
    QCOMPARE(centreColour(document.page()), c_fivePageColours.at(visible.first()));
    QVERIFY(document.isFirstPage());
    // With one visible page the selection is the first and the last at once.
    QCOMPARE(document.isLastPage(), visible.size() == 1);

    // Forward through every visible page, one at a time, and no further.
    QList<int> seen { document.pageNumber() };
    QSignalSpy pageSpy(&document, &DPdfDocument::pageChanged);
    QSignalSpy visibleSpy(&document, &DPdfDocument::visiblePagesChanged);
    // For the segment 1, 3, 4 the walk starts on 1 and moves to 3 and 4: three pages seen, two
    // moves, two signals on each spy.
    while (!document.isLastPage()) {
        document.goToNextPage();
        seen.append(document.pageNumber());
        QVERIFY(!document.isFirstPage());
    }
    QCOMPARE(seen, visible);
    QCOMPARE(pageSpy.count(), visible.size() - 1);
    QCOMPARE(visibleSpy.count(), visible.size() - 1);
    // Past the last visible page there is nothing to move to, so neither the selection nor the
    // signal count changes.
    document.goToNextPage();
    QCOMPARE(document.pageNumber(), visible.last());
    QCOMPARE(pageSpy.count(), visible.size() - 1);
    QCOMPARE(centreColour(document.page()), c_fivePageColours.at(visible.last()));

    // Backwards to the first visible page, and no further.
    QList<int> back { document.pageNumber() };
    while (!document.isFirstPage()) {
        document.goToPreviousPage();
        // Prepended, so that the backward walk ends up in ascending order and compares with the
        // same list.
        back.prepend(document.pageNumber());
    }
    QCOMPARE(back, visible);
    document.goToPreviousPage();
    QCOMPARE(document.pageNumber(), visible.first());

    document.goToLastPage();
    QCOMPARE(document.pageNumber(), visible.last());
    QVERIFY(document.isLastPage());
    document.goToFirstPage();
    QCOMPARE(document.pageNumber(), visible.first());
    QVERIFY(document.isFirstPage());
}

void TestDPdfDocument::segmentIsKeptSortedAndAcrossLoads()
{
    DPdfDocument document;
    QSignalSpy segmentSpy(&document, &DPdfDocument::segmentChanged);
    // The negative index is dropped, the rest is sorted, and then the repeated 2 goes.
    document.setSegment({ 4, -1, 2, 2, 0 });
    QCOMPARE(document.segment(), QList<int>({ 0, 2, 4 }));
    QCOMPARE(segmentSpy.count(), 1);
    // The same pages in another order reduce to the stored list, so no signal follows.
    document.setSegment({ 2, 0, 4 });
    QCOMPARE(segmentSpy.count(), 1);
    // Nothing loaded: nothing visible, nothing reported.
    QCOMPARE(document.visiblePageCount(), 0);
    QVERIFY(document.isFirstPage());
    QVERIFY(document.isLastPage());
    QCOMPARE(document.errorCode(), 0);

    QVERIFY(document.load(m_fivePagePath));
    QCOMPARE(document.visiblePageCount(), 3);
    document.close();
    QCOMPARE(document.segment(), QList<int>({ 0, 2, 4 }));
    // The document has just two pages, so 2 and 4 are not visible in it; the segment itself keeps
    // them for the next load.
    QVERIFY(document.load(m_pdfPath));
    QCOMPARE(document.visiblePages(), QList<int>({ 0 }));

    // Setting the segment does not move the selected page.
    QVERIFY(document.load(m_fivePagePath));
    document.setPageNumber(3);
    // Page 3 is outside the new segment, yet stays selected until something navigates.
    document.setSegment({ 1 });
    QCOMPARE(document.pageNumber(), 3);
    // An empty segment lifts the restriction; it does not hide the pages.
    document.setSegment({});
    QCOMPARE(document.visiblePageCount(), 5);
}

void TestDPdfDocument::segmentOutsideTheDocumentIsReported()
{
    DPdfDocument document;
    document.setSegment({ 6, 9 });
    // The load still succeeds, because the document is readable; the error stands beside a loaded
    // document.
    QVERIFY(document.load(m_fivePagePath));
    QCOMPARE(document.errorCode(), int(DPdfDocument::CePdeNoVisiblePage));
    // Messages count pages from 1, so the indexes 6 and 9 read "7, 10".
    QVERIFY2(document.errorMessage().contains(QLatin1String("7, 10")), qPrintable(document.errorMessage()));
    QCOMPARE(document.visiblePageCount(), 0);
    // Nothing of another page is shown in their place.
    QCOMPARE(document.pageNumber(), 6);
    QVERIFY(document.page().isNull());
    document.goToFirstPage();
    document.goToNextPage();
    QCOMPARE(document.pageNumber(), 6);

    // A segment that shows a page again clears the report.
    QSignalSpy errorSpy(&document, &DPdfDocument::errorChanged);
    document.setSegment({ 1, 9 });
    QCOMPARE(document.errorCode(), 0);
    QCOMPARE(errorSpy.count(), 1);
    // The new segment left 6 selected, so a step to a visible page is needed before anything can
    // be drawn.
    document.goToFirstPage();
    QCOMPARE(centreColour(document.page()), c_fivePageColours.at(1));

    // A single missing page is named as one.
    document.setSegment({ 11 });
    QCOMPARE(document.errorCode(), int(DPdfDocument::CePdeNoVisiblePage));
    // One number takes the singular wording, and index 11 reads as page 12.
    QVERIFY2(document.errorMessage().startsWith(QLatin1String("Page 12 is not in the document")),
             qPrintable(document.errorMessage()));

    // A load error is not cleared by a segment change.
    QVERIFY(!document.load(m_dir.filePath(QStringLiteral("none.pdf"))));
    // With no document held the segment is not checked, so the error of the failed load stays.
    document.setSegment({ 0 });
    QCOMPARE(document.errorCode(), int(DPdfDocument::CePdeFileNotFound));
}

void TestDPdfDocument::navigationFollowsAPageSelectedOutsideTheSegment()
{
    DPdfDocument document;
    document.setSegment({ 0, 2, 4 });
    QVERIFY(document.load(m_fivePagePath));
    // 3 lies between the visible pages 2 and 4, so it is neither first nor last, and a step either
    // way lands on its nearest visible neighbour.
    document.setPageNumber(3);
    QVERIFY(!document.isFirstPage());
    QVERIFY(!document.isLastPage());
    document.goToPreviousPage();
    QCOMPARE(document.pageNumber(), 2);
    document.setPageNumber(3);
    document.goToNextPage();
    QCOMPARE(document.pageNumber(), 4);
    // Beyond the last visible page, and beyond the document as well: this counts as last, and one
    // step back reaches 4.
    document.setPageNumber(7);
    QVERIFY(document.isLastPage());
    document.goToPreviousPage();
    QCOMPARE(document.pageNumber(), 4);
}

void TestDPdfDocument::pageSizeIsThePageInPoints()
{
    DPdfDocument document;
    QCOMPARE(document.pageSize(), QSizeF());
    QVERIFY(document.load(m_pdfPath));
    const QSizeF size = document.pageSize();
    // A6: 105 mm × 148 mm.
    QVERIFY2(qAbs(size.width() - 105.0 / 25.4 * 72.0) < 1.0, qPrintable(QString::number(size.width())));
    // 148 mm / 25.4 × 72 is 419.5 points, and 105 mm gives 297.6. The resolution set for rendering
    // plays no part.
    QVERIFY2(qAbs(size.height() - 148.0 / 25.4 * 72.0) < 1.0, qPrintable(QString::number(size.height())));
    // The file has only the indexes 0 and 1; outside them the size is the same invalid one as
    // without a document.
    document.setPageNumber(5);
    QCOMPARE(document.pageSize(), QSizeF());
}

void TestDPdfDocument::documentIsDrivenFromQml()
{
    QQmlEngine engine;
    QString errors;
    // The segment is given unsorted and must come back sorted. walk() loads and then steps three
    // times forward, once more than there are pages to move to, and once back.
    QScopedPointer<QObject> root(createFromQml(engine, m_fivePagePath, R"(
        import QtQuick 2.15
        import PdfDoc 1.0
        DPdfDocument {
            property int pageChanges: 0
            property bool ready: status === DPdfDocument.CePdsReady
            property var steps: []
            segment: [4, 0, 2]
            onPageChanged: pageChanges += 1
            function walk() {
                load(pdfPath)
                var seen = [pageNumber]
                goToNextPage(); seen.push(pageNumber)
                goToNextPage(); seen.push(pageNumber)
                goToNextPage(); seen.push(pageNumber)
                goToPreviousPage(); seen.push(pageNumber)
                steps = seen
            }
        }
    )", &errors));
    QVERIFY2(root, qPrintable(errors));
    auto *document = qobject_cast<DPdfDocument *>(root.data());
    QVERIFY(document);
    QCOMPARE(document->segment(), QList<int>({ 0, 2, 4 }));
    // A binding is evaluated again only on a change signal, so "ready" turning true after walk()
    // needs the one behind the status property.
    QVERIFY(!root->property("ready").toBool());

    QVERIFY(QMetaObject::invokeMethod(root.data(), "walk"));
    QVERIFY(root->property("ready").toBool());
    // The repeated 4 is the third forward step, which finds no later page and stays.
    QCOMPARE(root->property("steps").toList(), QVariantList({ 0, 2, 4, 4, 2 }));
    QCOMPARE(root->property("visiblePageCount").toInt(), 3);
    QVERIFY(!root->property("isFirstPage").toBool());
    // The load, the two forward steps that move and the step back each signal a page change; the
    // step that stays put does not.
    QVERIFY(root->property("pageChanges").toInt() >= 3);
    QCOMPARE(root->property("pageSize").toSizeF().toSize(), document->pageSize().toSize());
}

// Supplies main() with an application object that exists before the tests run. The .moc file is
// included because a class with Q_OBJECT defined in a source file needs its meta-object code
// compiled in the same place.
QTEST_MAIN(TestDPdfDocument)
#include "tst_d_pdf_document.moc"
