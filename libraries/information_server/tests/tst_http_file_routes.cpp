// The file routes of the HTTP API: listing, downloading, uploading and
// deleting sequence archives of the station's sequences folder, and the
// download and upload of element files. The station is the real worker on
// the test's thread; peers are raw sockets on 127.0.0.1 and curl; the
// sequences are real ".seq" archives of the sequencer bench.

#include "file_routes_bench.h"
#include <test_support/log_capture.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using HttpApiTest::FileRoutesBench;
using HttpApiTest::fileReply;
using HttpApiTest::jsonReply;
using HttpApiTest::request;

namespace {

// The expected replies are whole texts, head and body. The tests compare them byte for byte with
// what comes back, so a change in a header or in an error text shows up in all the rows that use
// it.
const QByteArray c_notFound = HttpApiTest::errorReply(404, "Not Found", 1, "file not found");
const QByteArray c_badRequest = HttpApiTest::errorReply(400, "Bad Request", 3, "invalid sequence information");
const QByteArray c_internalError = HttpApiTest::errorReply(500, "Internal Server Error", 2, "internal error");
const QByteArray c_stored = jsonReply("{\"status\":true}");

// These texts are looked up in the captured log, so they have to match the station's wording
// letter for letter. The sequence pair and the element pair are spelled differently, and one
// cannot stand in for the other.
const QString c_wrongSequenceName = QStringLiteral("[ResultsServer] recieved file name extension is incorrect");
const QString c_emptySequence = QStringLiteral("[ResultsServer] recieved file data is empty");
const QString c_wrongElementsName = QStringLiteral("[ResultsServer] received file name extension is incorrect");
const QString c_emptyElements = QStringLiteral("[ResultsServer] received file data is empty");

// The sequences every row of the sequence table starts from: two versions of
// one sequence (only the newer is listed) and another sequence.
const QString c_current = QStringLiteral("SEQ1_2_Name_V.seq");
// The parts between the underscores are what sequenceRoutes() hands to writeSequence(): "SEQ1",
// version 1 and "Name" here, against version 2 in c_current.
const QString c_older = QStringLiteral("SEQ1_1_Name_V.seq");
const QString c_other = QStringLiteral("S2_1_other_V.seq");
const QStringList c_stock{c_other, c_older, c_current};

// The file name goes between the quotes as it is, without escaping. A name with a quote or a line
// break would change the header itself, so such names are sent with jsonPost().
QByteArray octetUpload(const QByteArray &command, const QByteArray &fileName, const QByteArray &bytes)
{
    return request("POST", "/" + command,
                   "Content-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"" + fileName
                       + "\"\r\n",
                   bytes);
}

// JSON escapes control characters and quotes, so this form can carry any file name. The file's
// content travels as a string here, not as raw bytes.
QByteArray jsonPost(const QByteArray &command, const QVariantMap &body)
{
    return request("POST", "/" + command, "Content-Type: application/json\r\n",
                   QJsonDocument(QJsonObject::fromVariantMap(body)).toJson(QJsonDocument::Compact));
}

} // namespace

// The station is started inside the test functions and not in init(), because the files and
// parameters of a row have to be in place before it runs. The bench is reset before each row,
// while the certificates and the elements folder are kept for the whole run.
class TestHttpFileRoutes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase() once and init() before every test function and every data row.
    // A slot named with "_data" fills the table for the slot of the same name without that ending.
    void initTestCase();
    void init();

    void sequenceRoutes_data();
    void sequenceRoutes();
    void listOfAMissingFolder();
    void unstorableNameFailsCleanly();
    void aFileUploadGoesToDiskAsItArrives();
    void aLargeDocumentIsRefusedAtItsLength();

    void elementsDownload_data();
    void elementsDownload();
    void largeDownloadComesWhole();
    void elementsDownloadWithoutFile_data();
    void elementsDownloadWithoutFile();
    void elementsUpload_data();
    void elementsUpload();

    void curlRoutes_data();
    void curlRoutes();

private:
    //! Whether the folder holds no temporary file of an upload.
    bool noTemporaryFiles(const QString &folder) const;

    // Owns the sequences folder and the station; init() resets it between rows.
    FileRoutesBench m_bench;
    // Stays empty until the first TLS row of curlRoutes() needs it, then serves the later TLS rows
    // too.
    std::unique_ptr<StationTest::TestCertificates> m_certificates;
    // Not cleared between rows. Several tests write their own "elements.json" here, so a test has
    // to write the file before it relies on its content.
    QTemporaryDir m_elementsDir;
};

// When a check fails here, Qt Test runs none of the test functions, so they need not check the
// bench or the folder again.
void TestHttpFileRoutes::initTestCase()
{
    QString error;
    QVERIFY2(m_bench.initialise(&error), qPrintable(error));
    QVERIFY(m_elementsDir.isValid());
}

// The rows count on an existing, empty sequences folder after this, even when the test before has
// removed the folder, as listOfAMissingFolder() does.
void TestHttpFileRoutes::init()
{
    QVERIFY(m_bench.reset());
}

// Works by what is allowed, not by the name of a temporary file: an entry that is neither ".seq"
// nor ".cfg" nor a folder, which entries() marks with a closing "/", counts as left over. An empty
// or missing folder gives true.
bool TestHttpFileRoutes::noTemporaryFiles(const QString &folder) const
{
    const QStringList names = FileRoutesBench::entries(folder);
    for (const QString &name : names) {
        if (!name.endsWith(QLatin1String(".seq")) && !name.endsWith(QLatin1String(".cfg"))
            && !name.endsWith(QLatin1Char('/')))
            return false;
    }
    return true;
}

// --- Sequence routes

void TestHttpFileRoutes::sequenceRoutes_data()
{
    // Files that are in the folder before the station starts. A name ending in "/" makes a folder
    // instead of a sequence.
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QByteArray>("request");
    // "@<file>@" stands for the bytes of that stored file.
    QTest::addColumn<QByteArray>("reply");
    // An empty text means that the log is not checked, not that nothing may be logged. Otherwise
    // the text has to appear exactly once.
    QTest::addColumn<QString>("log");
    // The complete listing after the request, in the order of entries(), so an extra file fails a
    // row just as a missing one does.
    QTest::addColumn<QStringList>("after");
    // A file of the folder and the bytes it must hold after the request.
    QTest::addColumn<QString>("checkedFile");
    QTest::addColumn<QByteArray>("checkedBytes");

    const QStringList none;
    const QStringList stock = c_stock;
    // The order is by character code: "S2" comes before "SEQ1" because "2" sorts before "E", and
    // version 1 comes before version 2.
    const QStringList sortedStock{c_other, c_older, c_current};

    QTest::newRow("list, empty folder") << none << request("GET", "/getSequencesList")
                                        << jsonReply("{\"sequencesList\":[]}") << QString() << none << QString()
                                        << QByteArray();
    // Three files give two names: "SEQ1_1_Name_V" is left out because version 2 of the same
    // sequence is there. The names come without ".seq", the form that download and delete take.
    QTest::newRow("list, newest version of each sequence in file order")
        << stock << request("GET", "/getSequencesList")
        << jsonReply("{\"sequencesList\":[\"S2_1_other_V\",\"SEQ1_2_Name_V\"]}") << QString() << sortedStock
        << QString() << QByteArray();

    // The text between the "@" signs is a placeholder. The bytes of the archive exist only once
    // sequenceRoutes() has written it, so they are filled in there.
    QTest::newRow("download by base name") << stock << request("GET", "/getSequencefile?sequenceName=SEQ1_2_Name_V")
                                           << fileReply("SEQ1_2_Name_V.seq", "@SEQ1_2_Name_V.seq@") << QString()
                                           << sortedStock << QString() << QByteArray();
    // The name has to match exactly, whatever the file system makes of letter case.
    QTest::newRow("download, name in other letter case") << stock
                                                         << request("GET", "/getSequencefile?sequenceName=seq1_2_name_v")
                                                         << c_notFound << QString() << sortedStock << QString()
                                                         << QByteArray();
    // The file is on disk, but a download goes by the list, and the list holds version 2 alone.
    QTest::newRow("download, unlisted older version") << stock
                                                      << request("GET", "/getSequencefile?sequenceName=SEQ1_1_Name_V")
                                                      << c_notFound << QString() << sortedStock << QString()
                                                      << QByteArray();
    // A missing name is a bad request (400), while a name that is given but not listed is a
    // missing file (404).
    QTest::newRow("download, no name") << stock << request("GET", "/getSequencefile") << c_badRequest << QString()
                                       << sortedStock << QString() << QByteArray();
    // "%2F" is an encoded "/", so the name asked for is "../../etc/passwd". It gets the same
    // answer as any unlisted name.
    QTest::newRow("download, climbing name") << stock
                                             << request("GET", "/getSequencefile?sequenceName=..%2F..%2Fetc%2Fpasswd")
                                             << c_notFound << QString() << sortedStock << QString() << QByteArray();
    // The folder holds files that the pattern would match, so a name used as a wildcard would
    // bring back a file instead of 404.
    QTest::newRow("download, wildcard name") << stock << request("GET", "/getSequencefile?sequenceName=*")
                                             << c_notFound << QString() << sortedStock << QString() << QByteArray();

    // An upload need not follow the "id_version_name" form. "s.seq" comes last in the listing
    // because small letters sort after capitals.
    QTest::newRow("upload, new name") << stock << octetUpload("uploadSequence", "s.seq", "new bytes") << c_stored
                                      << QString() << QStringList{c_other, c_older, c_current, "s.seq"} << "s.seq"
                                      << QByteArray("new bytes");
    // The new content is shorter than the archive it replaces, so the byte check also shows that
    // no tail of the old file remains.
    QTest::newRow("upload, existing name is replaced")
        << stock << octetUpload("uploadSequence", c_current.toUtf8(), "replacement") << c_stored << QString()
        << sortedStock << c_current << QByteArray("replacement");
    // The last letter is one character, U+00E9, but two bytes in UTF-8, C3 A9, so the stored file
    // is five bytes long.
    QTest::newRow("upload, JSON body: the string's UTF-8 bytes")
        << none << jsonPost("uploadSequence", {{"fileName", "j.seq"}, {"file", QString::fromUtf8("caf\u00e9")}})
        << c_stored << QString() << QStringList{"j.seq"} << "j.seq" << QByteArray("caf\xc3\xa9");
    // A ";" separates the parameters of a Content-Disposition header. Inside the quotes it belongs
    // to the name and must not cut it short.
    QTest::newRow("upload, name with blanks and ';'") << none << octetUpload("uploadSequence", "a b;c.seq", "x")
                                                      << c_stored << QString() << QStringList{"a b;c.seq"}
                                                      << "a b;c.seq" << QByteArray("x");
    // Qt reads such a name as a path of its resources; it is a plain name here.
    QTest::newRow("upload, name starting with ':'") << none << octetUpload("uploadSequence", ":x.seq", "colon")
                                                    << c_stored << QString() << QStringList{":x.seq"} << ":x.seq"
                                                    << QByteArray("colon");

    // Wrong letter case in the ending, paths with "/" or a backslash, a second ending, and the
    // parent folder. All of them get the same reply and the same log text, even where the ending
    // itself is right.
    const QList<QByteArray> refusedNames{"x.SEQ", "../x.seq", "sub/x.seq", "/tmp/x.seq", "a\\b.seq", "x.seq.txt",
                                         ".."};
    for (const QByteArray &name : refusedNames)
        QTest::newRow(QByteArray("upload refused: " + name).constData())
            << stock << octetUpload("uploadSequence", name, "bytes") << c_badRequest << c_wrongSequenceName
            << sortedStock << QString() << QByteArray();
    // Names that would break the header line of a later download.
    const QStringList unsafeNames{"a\r\nX: 1.seq", "a\"b.seq", "tab\t.seq", "del\x7f.seq", QString("nul") + QChar(0) + ".seq"};
    // The row is named by the JSON text of the name, which escapes the control characters. A raw
    // NUL would end the row name early, as newRow() takes a C string.
    for (const QString &name : unsafeNames)
        QTest::newRow(QByteArray("upload refused, JSON name " + QJsonDocument(QJsonObject{{"n", name}}).toJson(QJsonDocument::Compact)).constData())
            << none << jsonPost("uploadSequence", {{"fileName", name}, {"file", "abc"}}) << c_badRequest
            << c_wrongSequenceName << none << QString() << QByteArray();

    // Empty data is answered like a missing field, with 404, but it also leaves a log line.
    QTest::newRow("upload, empty JSON data") << none << jsonPost("uploadSequence", {{"fileName", "e.seq"}, {"file", ""}})
                                             << c_notFound << c_emptySequence << none << QString() << QByteArray();
    QTest::newRow("upload without file name") << none << jsonPost("uploadSequence", {{"file", "abc"}}) << c_notFound
                                              << QString() << none << QString() << QByteArray();
    QTest::newRow("upload without data") << none << jsonPost("uploadSequence", {{"fileName", "d.seq"}}) << c_notFound
                                         << QString() << none << QString() << QByteArray();
    // The name itself is acceptable, so the request gets as far as storing and fails there with
    // 500. The folder that holds the name has to survive.
    QTest::newRow("upload onto a folder of that name")
        << QStringList{"d.seq/"} << octetUpload("uploadSequence", "d.seq", "bytes") << c_internalError << QString()
        << QStringList{"d.seq/"} << QString() << QByteArray();

    // Version 1 of the same sequence stays on disk: a delete does not take the older versions
    // along.
    QTest::newRow("delete, exact base name: the listed file only")
        << stock << jsonPost("deleteSequence", {{"sequenceName", "SEQ1_2_Name_V"}}) << c_stored << QString()
        << QStringList{c_other, c_older} << QString() << QByteArray();
    QTest::newRow("delete, other letter case") << stock << jsonPost("deleteSequence", {{"sequenceName", "SEQ1_2_name_V"}})
                                               << c_notFound << QString() << sortedStock << QString() << QByteArray();
    // The body is valid JSON but lacks "sequenceName", which gives 400, as for a download without
    // a name.
    QTest::newRow("delete, no name") << stock << jsonPost("deleteSequence", {{"other", "SEQ1_2_Name_V"}})
                                     << c_badRequest << QString() << sortedStock << QString() << QByteArray();
    QTest::newRow("delete, climbing name") << stock
                                           << jsonPost("deleteSequence", {{"sequenceName", "../SEQ1_2_Name_V"}})
                                           << c_notFound << QString() << sortedStock << QString() << QByteArray();
    // The name to give is the listed one, without the ending. With ".seq" added it matches nothing
    // in the list.
    QTest::newRow("delete, path of a listed file")
        << stock << jsonPost("deleteSequence", {{"sequenceName", "SEQ1_2_Name_V.seq"}}) << c_notFound << QString()
        << sortedStock << QString() << QByteArray();
}

void TestHttpFileRoutes::sequenceRoutes()
{
    QFETCH(QStringList, stored);
    // The local variable hides the request() function in this scope, so request texts have to be
    // built in the data function.
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(QString, log);
    QFETCH(QStringList, after);
    QFETCH(QString, checkedFile);
    QFETCH(QByteArray, checkedBytes);

    const QDir folder(m_bench.sequencesPath());
    for (const QString &name : stored) {
        if (name.endsWith(QLatin1Char('/'))) {
            QVERIFY(folder.mkpath(name));
            continue;
        }
        // "SEQ1_2_Name_V.seq" loses its last four characters and splits into "SEQ1", "2", "Name"
        // and "V". The "V" is not passed on; the comparison makes sure that the bench wrote the
        // very name the row expects.
        const QStringList parts = name.chopped(4).split(QLatin1Char('_'));
        QCOMPARE(m_bench.writeSequence(parts.at(0), parts.at(1).toInt(), parts.at(2)), name);
    }
    // Files the request must not reach, beside and above the folder.
    QVERIFY(FileRoutesBench::writeFile(folder.filePath(QStringLiteral("../x.seq")), "outside"));

    // A reply holds one placeholder at most; for a reply without "@" this whole step is skipped.
    const int at = reply.indexOf('@');
    if (at >= 0) {
        const int end = reply.indexOf('@', at + 1);
        const QByteArray bytes = FileRoutesBench::readFile(folder.filePath(QString::fromUtf8(reply.mid(at + 1, end - at - 1))));
        reply = reply.left(at) + bytes + reply.mid(end + 1);
        // fileReply() has counted the placeholder as the body. For "@SEQ1_2_Name_V.seq@" the signs
        // are 18 apart, so "Content-Length: 19" is replaced by the size of the real archive.
        reply.replace("Content-Length: " + QByteArray::number(end - at + 1),
                      "Content-Length: " + QByteArray::number(bytes.size()));
    }

    QVERIFY(m_bench.startStation());
    // Begins after the start of the station, so that messages logged while starting do not count.
    StationTest::LogCapture capture;
    QCOMPARE(HttpApiTest::exchange(m_bench.stationPort(), request), reply);
    if (!log.isEmpty())
        QCOMPARE(capture.count(log), 1);
    QCOMPARE(FileRoutesBench::entries(folder.path()), after);
    QVERIFY(noTemporaryFiles(folder.path()));
    // "../x.seq" is also one of the refused upload names. Had the station followed that path, this
    // file would hold "bytes" now.
    QCOMPARE(FileRoutesBench::readFile(folder.filePath(QStringLiteral("../x.seq"))), QByteArray("outside"));
    // The path is joined by hand because QDir::filePath() takes a name starting with ":" for an
    // absolute path and would return ":x.seq" without the folder.
    if (!checkedFile.isEmpty())
        QCOMPARE(FileRoutesBench::readFile(folder.path() + QLatin1Char('/') + checkedFile), checkedBytes);
    // The file lies beside the sequences folder and not in it, so the test that made it takes it
    // away.
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("../x.seq"))));
}

void TestHttpFileRoutes::listOfAMissingFolder()
{
    // The folder goes before the station starts, so the station does not find it at any point of
    // this test.
    QVERIFY(QDir(m_bench.sequencesPath()).removeRecursively());
    QVERIFY(m_bench.startStation());
    QCOMPARE(HttpApiTest::exchange(m_bench.stationPort(), request("GET", "/getSequencesList")),
             jsonReply("{\"sequencesList\":[]}"));
    // Nothing is made on a listing, and an upload does not make the folder either.
    QCOMPARE(HttpApiTest::exchange(m_bench.stationPort(), octetUpload("uploadSequence", "s.seq", "x")),
             c_internalError);
    // Checked after both requests, so it covers the listing as well as the failed upload.
    QVERIFY(!QFileInfo::exists(m_bench.sequencesPath()));
}

void TestHttpFileRoutes::unstorableNameFailsCleanly()
{
    // A name too long for the file system: the temporary file may be made,
    // but it never takes that name; nothing is left in the folder.
    QVERIFY(m_bench.startStation());
    // 304 bytes in all, above the 255 that common file systems allow for a name. The ending is
    // right, so the name is not refused with 400 and the failure comes from storing.
    const QByteArray longName = QByteArray(300, 'n') + ".seq";
    QCOMPARE(HttpApiTest::exchange(m_bench.stationPort(), octetUpload("uploadSequence", longName, "bytes")),
             c_internalError);
    QCOMPARE(FileRoutesBench::entries(m_bench.sequencesPath()), QStringList());
}

namespace {

//! The size of the hidden temporary file of an upload in \a folder; -1 when there is none.
qint64 uploadInProgress(const QString &folder)
{
    // The names start with a dot, so QDir leaves them out unless QDir::Hidden is given. The result
    // tells "no file" (-1) from "made but still empty" (0), and looks at the first match, which is
    // enough for one upload at a time.
    const QFileInfoList hidden = QDir(folder).entryInfoList({ QStringLiteral(".upload-*") }, QDir::Files | QDir::Hidden);
    return hidden.isEmpty() ? -1 : hidden.first().size();
}

} // namespace

void TestHttpFileRoutes::aFileUploadGoesToDiskAsItArrives()
{
    QVERIFY(m_bench.startStation());
    // 16 bytes repeated 262144 times, 4 MiB. That is well above the 1 MiB bound for JSON
    // documents, which does not apply to a file upload.
    const QByteArray content = QByteArray("0123456789abcdef").repeated(256 * 1024);
    const QByteArray whole = octetUpload("uploadSequence", "big.seq", content);
    // The length of the request's head including the blank line that ends it, so the content
    // starts at this offset.
    const int head = whole.indexOf("\r\n\r\n") + 4;

    // The head and two thirds of the file: they are on disk, hidden in the folder, as they arrive.
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, m_bench.stationPort());
    // A blocking wait is enough here although the station shares this thread: the system completes
    // the connection to a listening socket before the station accepts it.
    QVERIFY(peer.waitForConnected(StationTest::c_eventuallyMs));
    // Two thirds of 4194304 are 2796202 bytes, so the peer stops in the middle of the content.
    const int firstPart = head + 2 * content.size() / 3;
    peer.write(whole.left(firstPart));
    // At least 2730666 bytes have to be on disk: the part sent, less 64 KiB for what is still on
    // its way or in a buffer. The station reads on this same thread, so a wait that blocked the
    // thread would keep it from writing anything.
    QVERIFY2(StationTest::waitUntil([&] { return uploadInProgress(m_bench.sequencesPath()) >= firstPart - head - 64 * 1024; }),
        qPrintable(QString::number(uploadInProgress(m_bench.sequencesPath()))));
    // While the upload is unfinished its final name must not exist, or a listing or download could
    // meet half a file.
    QVERIFY(!QFileInfo::exists(QDir(m_bench.sequencesPath()).filePath(QStringLiteral("big.seq"))));

    // The rest: the file takes its name, nothing else is left.
    peer.write(whole.mid(firstPart));
    // The reply may come in several pieces. Its JSON body ends with "}", which serves as the sign
    // that it is complete; the comparison below then covers the whole text.
    QByteArray reply;
    QVERIFY(StationTest::waitUntil([&] {
        reply += peer.readAll();
        return reply.endsWith("}");
    }));
    QCOMPARE(reply, c_stored);
    QCOMPARE(FileRoutesBench::readFile(QDir(m_bench.sequencesPath()).filePath(QStringLiteral("big.seq"))), content);
    QCOMPARE(uploadInProgress(m_bench.sequencesPath()), qint64(-1));
    QVERIFY(noTemporaryFiles(m_bench.sequencesPath()));
}

void TestHttpFileRoutes::aLargeDocumentIsRefusedAtItsLength()
{
    QVERIFY(m_bench.startStation());
    // Pins the default bound, since the sizes used below are made from it. The station is started
    // without parameters and so runs with the defaults.
    QCOMPARE(InformationServerSettings::c_defaultMaxJsonBodySize, qint64(1024 * 1024));
    // A file as a JSON text above the document bound: refused before its body is read.
    const QByteArray document = jsonPost("uploadSequence",
        { { "fileName", "j.seq" }, { "file", QString(int(InformationServerSettings::c_defaultMaxJsonBodySize), QLatin1Char('x')) } });
    // The "file" string alone is as long as the bound, 1048576 characters, so the names and
    // brackets around it push the document over.
    const QByteArray reply = HttpApiTest::exchange(m_bench.stationPort(), document);
    QVERIFY2(reply.startsWith("HTTP/1.1 413"), reply.left(200).constData());
    QVERIFY(!QFileInfo::exists(QDir(m_bench.sequencesPath()).filePath(QStringLiteral("j.seq"))));
    // The same file as a file upload is stored.
    QCOMPARE(HttpApiTest::exchange(m_bench.stationPort(),
                 octetUpload("uploadSequence", "j.seq", QByteArray(int(InformationServerSettings::c_defaultMaxJsonBodySize), 'x'))),
        c_stored);
}

// --- Element routes

void TestHttpFileRoutes::elementsDownload_data()
{
    // A QVariant, so that one column can carry a map, a JSON object or nothing at all.
    QTest::addColumn<QVariant>("printers");
    QTest::addColumn<QByteArray>("config");

    // The header text has "ip" before "name" although they are written the other way round here,
    // because a QVariantMap keeps its keys sorted.
    const QVariantMap printers{{"default_printer", "P1"},
                               {"list", QVariantList{QVariantMap{{"name", "P1"}, {"ip", "10.0.0.5"}}}}};
    QTest::newRow("printers as a map") << QVariant(printers)
                                       << QByteArray("{\"printers\":{\"default_printer\":\"P1\",\"list\":[{\"ip\":"
                                                     "\"10.0.0.5\",\"name\":\"P1\"}]}}");
    QTest::newRow("printers as a JSON object") << QVariant(QJsonObject::fromVariantMap(printers))
                                               << QByteArray("{\"printers\":{\"default_printer\":\"P1\",\"list\":[{"
                                                             "\"ip\":\"10.0.0.5\",\"name\":\"P1\"}]}}");
    QTest::newRow("empty printer list")
        << QVariant(QVariantMap{{"default_printer", "default"}, {"list", QVariantList()}})
        << QByteArray("{\"printers\":{\"default_printer\":\"default\",\"list\":[]}}");
    // An invalid QVariant makes elementsDownload() leave the parameter out. The header is still
    // sent then, with an empty object.
    QTest::newRow("no printers parameter") << QVariant() << QByteArray("{\"printers\":{}}");
}

void TestHttpFileRoutes::elementsDownload()
{
    QFETCH(QVariant, printers);
    QFETCH(QByteArray, config);

    const QString path = m_elementsDir.filePath(QStringLiteral("elements.json"));
    // The blank after the colon and the line end at the close matter: a file that was parsed and
    // written anew on the way would hardly keep them, and the reply has to carry the bytes as they
    // are on disk.
    const QByteArray content = "{\"elements\": {}, \"lastModification\": \"2026-12-27T10:00:00\"}\n";
    QVERIFY(FileRoutesBench::writeFile(path, content));
    QVariantMap parameters{{"elementsFilePath", path}};
    if (printers.isValid())
        parameters.insert(QStringLiteral("printers"), printers);
    QVERIFY(m_bench.startStation(parameters));

    QCOMPARE(HttpApiTest::exchange(m_bench.stationPort(), request("GET", "/getElements")),
             fileReply("elements.json", content, "X-Config: " + config + "\r\n"));
    // The header is one JSON object with the single member "printers".
    const QJsonObject header = QJsonDocument::fromJson(config).object();
    QCOMPARE(header.keys(), QStringList{QStringLiteral("printers")});
}

void TestHttpFileRoutes::largeDownloadComesWhole()
{
    // Sent as the peer takes it: many chunks, past the unsent bound, and a
    // length that is a multiple of neither.
    // Room for it all at once: each += of a built text reserves just what
    // it needs, and a realloc that cannot grow in place copies the whole.
    constexpr int c_size = 3 * 1024 * 1024;
    QByteArray content;
    // The loop stops at the first size of 3 MiB or more. The last number, 465262, has six digits
    // and a blank, and the text ends at 3145731 bytes, 3 above c_size, so the spare 16 bytes are
    // enough. Counting numbers make a lost, doubled or swapped chunk visible.
    content.reserve(c_size + 16);
    for (int i = 0; content.size() < c_size; ++i)
        content += QByteArray::number(i) + ' ';
    const QString path = m_elementsDir.filePath(QStringLiteral("elements.json"));
    QVERIFY(FileRoutesBench::writeFile(path, content));
    QVERIFY(m_bench.startStation({{"elementsFilePath", path}}));

    const QByteArray reply = HttpApiTest::exchange(m_bench.stationPort(), request("GET", "/getElements"));
    const QByteArray expected = fileReply("elements.json", content, "X-Config: {\"printers\":{}}\r\n");
    // Comparing the sizes first reports a cut-off download with both lengths, before the contents
    // are compared.
    QCOMPARE(reply.size(), expected.size());
    QVERIFY(reply == expected);
}

void TestHttpFileRoutes::elementsDownloadWithoutFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("log");

    // Without a path there is nothing to open, so the row asks for no log text; with a path to a
    // missing file the failed opening is logged. The peer gets the same 404 in both cases.
    QTest::newRow("no element file path") << QString() << QString();
    QTest::newRow("element file missing") << "missing/elements.json"
                                          << QStringLiteral("[ResultsServer] Failed to open file:");
}

void TestHttpFileRoutes::elementsDownloadWithoutFile()
{
    QFETCH(QString, path);
    QFETCH(QString, log);

    // An empty path is passed on as it is. filePath() would turn it into the path of the folder,
    // and the row would test something else.
    QVERIFY(m_bench.startStation({{"elementsFilePath", path.isEmpty() ? path : m_elementsDir.filePath(path)}}));
    StationTest::LogCapture capture;
    QCOMPARE(HttpApiTest::exchange(m_bench.stationPort(), request("GET", "/getElements")), c_notFound);
    if (!log.isEmpty())
        QCOMPARE(capture.count(log), 1);
}

void TestHttpFileRoutes::elementsUpload_data()
{
    QTest::addColumn<QByteArray>("request");
    // True puts a plain file where the exports folder belongs, so that the folder cannot be made.
    QTest::addColumn<bool>("blockFolder");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("log");
    // How often sigNewConfigLoaded is expected: once for a stored file, not at all for a refused
    // or failed one.
    QTest::addColumn<int>("signalCount");
    QTest::addColumn<QStringList>("exports");

    const QStringList none;
    QTest::newRow("first upload makes the folder")
        << octetUpload("uploadElements", "line3.cfg", "{\"elements\":{}}") << false << c_stored << QString() << 1
        << QStringList{"line3.cfg"};
    QTest::newRow("JSON upload") << jsonPost("uploadElements", {{"fileName", "j.cfg"}, {"file", "{}"}}) << false
                                 << c_stored << QString() << 1 << QStringList{"j.cfg"};
    // The endings are kept apart by route: ".seq", which uploadSequence stores, is refused here.
    QTest::newRow("sequence name refused") << octetUpload("uploadElements", "s.seq", "x") << false << c_badRequest
                                           << c_wrongElementsName << 0 << none;
    QTest::newRow("climbing name refused") << octetUpload("uploadElements", "../../e.cfg", "x") << false
                                           << c_badRequest << c_wrongElementsName << 0 << none;
    QTest::newRow("line break in the name refused")
        << jsonPost("uploadElements", {{"fileName", "a\nb.cfg"}, {"file", "x"}}) << false << c_badRequest
        << c_wrongElementsName << 0 << none;
    QTest::newRow("empty data") << jsonPost("uploadElements", {{"fileName", "e.cfg"}, {"file", ""}}) << false
                                << c_notFound << c_emptyElements << 0 << none;
    QTest::newRow("without file name") << jsonPost("uploadElements", {{"file", "x"}}) << false << c_notFound
                                       << QString() << 0 << none;
    // Name and data are fine, so this is a failure of the station's side, answered with 500 and
    // without a signal.
    QTest::newRow("folder cannot be made") << octetUpload("uploadElements", "e.cfg", "x") << true << c_internalError
                                           << QStringLiteral("[ResultsServer] Cannot create directory:") << 0 << none;
}

void TestHttpFileRoutes::elementsUpload()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, blockFolder);
    QFETCH(QByteArray, reply);
    QFETCH(QString, log);
    QFETCH(int, signalCount);
    QFETCH(QStringList, exports);

    // The folder for element files lies inside the sequences folder, which is why it can show up
    // in the listing of the sequences.
    const QString exportsPath = QDir(m_bench.sequencesPath()).filePath(QStringLiteral("exportsElements"));
    // Has to happen before the upload, as the first stored file makes the folder.
    if (blockFolder)
        QVERIFY(FileRoutesBench::writeFile(exportsPath, "a file where the folder belongs"));
    ResultsServer *station = m_bench.startStation();
    QVERIFY(station);
    // Connected before the request is sent, so that a signal given while the request is handled is
    // counted.
    QSignalSpy loaded(station, &ResultsServer::sigNewConfigLoaded);
    StationTest::LogCapture capture;

    QCOMPARE(HttpApiTest::exchange(m_bench.stationPort(), request), reply);
    QCOMPARE(loaded.count(), signalCount);
    if (!log.isEmpty())
        QCOMPARE(capture.count(log), 1);
    // The folder comes into being with the first stored file: a refused upload must not leave an
    // empty one behind. In the blocked case a file stands at that path, so the check does not
    // apply.
    if (!blockFolder)
        QCOMPARE(QFileInfo(exportsPath).isDir(), signalCount > 0);
    // For a missing folder, or a plain file at that path, entries() gives an empty list, which is
    // what the failing rows expect.
    QCOMPARE(FileRoutesBench::entries(exportsPath), exports);
    QVERIFY(noTemporaryFiles(exportsPath));
    // Sequences are never touched by an element upload.
    QCOMPARE(FileRoutesBench::entries(m_bench.sequencesPath()),
             blockFolder || signalCount ? QStringList{"exportsElements" + QString(blockFolder ? "" : "/")} : QStringList());
}

// --- curl

void TestHttpFileRoutes::curlRoutes_data()
{
    QTest::addColumn<QStringList>("arguments");
    // A reply ending in a lone "@" stands for the bytes of the stored sequence, which curlRoutes()
    // fills in.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("tls");

    const QString seq = QStringLiteral("SEQ1_2_Name_V.seq");
    const QString stored = QStringLiteral("SEQ1_2_Name_V");
    // Ends with an open "-H", so the first argument a row adds has to be the header text.
    // "@upload" is replaced later by the real path. "--data-binary" keeps the bytes as they are,
    // while "--data" would drop line breaks read from a file.
    const QStringList octet{"--data-binary", "@upload", "-H", "Content-Type: application/octet-stream", "-H"};
    // The service's default asks for mutual TLS: every route is shown there too.
    for (const bool tls : {false, true}) {
        const char *transport = tls ? "mutual TLS" : "plain";
        QTest::addRow("list, %s", transport)
            << QStringList{"/getSequencesList"} << jsonReply("{\"sequencesList\":[\"SEQ1_2_Name_V\"]}")
            << QStringList{seq} << tls;
        // "-G" moves the encoded data into the query string, so curl sends a GET and not a POST.
        QTest::addRow("download, %s", transport)
            << QStringList{"-G", "--data-urlencode", "sequenceName=" + stored, "/getSequencefile"}
            << fileReply(seq.toUtf8(), "@") << QStringList{seq} << tls;
        QTest::addRow("upload, %s", transport)
            << octet + QStringList{"Content-Disposition: attachment; filename=\"s.seq\"", "/uploadSequence"}
            << c_stored << QStringList{seq, "s.seq"} << tls;
        QTest::addRow("upload, wrong name, %s", transport)
            << octet + QStringList{"Content-Disposition: attachment; filename=\"../s.seq\"", "/uploadSequence"}
            << c_badRequest << QStringList{seq} << tls;
        // "--data" makes curl send a POST. An argument starting with "/" is the route, and
        // curlRoutes() turns it into a full address.
        QTest::addRow("delete, %s", transport)
            << QStringList{"-H", "Content-Type: application/json", "--data", "{\"sequenceName\":\"" + stored + "\"}",
                           "/deleteSequence"}
            << c_stored << QStringList() << tls;
        QTest::addRow("elements download, %s", transport)
            << QStringList{"/getElements"}
            << fileReply("elements.json", "{}",
                         "X-Config: {\"printers\":{\"default_printer\":\"default\",\"list\":[]}}\r\n")
            << QStringList{seq} << tls;
        QTest::addRow("elements upload, %s", transport)
            << octet + QStringList{"Content-Disposition: attachment; filename=\"e.cfg\"", "/uploadElements"}
            << c_stored << QStringList{seq, "exportsElements/"} << tls;
    }
}

void TestHttpFileRoutes::curlRoutes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, after);
    QFETCH(bool, tls);

    // Made at the first TLS row and kept, so that the plain rows do without certificates and the
    // later TLS rows share one set.
    if (tls && !m_certificates) {
        m_certificates = std::make_unique<StationTest::TestCertificates>();
        QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));
    }
    const QDir folder(m_bench.sequencesPath());
    QCOMPARE(m_bench.writeSequence(QStringLiteral("SEQ1"), 2, QStringLiteral("Name")),
             QStringLiteral("SEQ1_2_Name_V.seq"));
    const QString elements = m_elementsDir.filePath(QStringLiteral("elements.json"));
    QVERIFY(FileRoutesBench::writeFile(elements, "{}"));
    // The length is given because the text holds a NUL: without it the array would end after 11
    // bytes. Line break and NUL show that neither curl nor the station treats the upload as text.
    const QByteArray uploaded("uploaded \r\n\0 bytes", 18);
    QVERIFY(FileRoutesBench::writeFile(m_elementsDir.filePath(QStringLiteral("upload")), uploaded));
    // Matches a body that is just the placeholder. fileReply() has counted it as one byte, so
    // "Content-Length: 1" has to give way to the size of the archive.
    if (reply.endsWith("\r\n\r\n@")) {
        const QByteArray bytes = FileRoutesBench::readFile(folder.filePath(QStringLiteral("SEQ1_2_Name_V.seq")));
        reply.chop(1);
        reply.replace("Content-Length: 1\r\n", "Content-Length: " + QByteArray::number(bytes.size()) + "\r\n");
        reply += bytes;
    }

    QVERIFY(m_bench.startStation(
        {{"elementsFilePath", elements}, {"printers", QVariantMap{{"default_printer", "default"}, {"list", QVariantList()}}}},
        tls ? m_certificates.get() : nullptr));
    for (QString &argument : arguments) {
        if (argument.startsWith(QLatin1Char('/')))
            argument = QStringLiteral("%1://127.0.0.1:%2%3")
                           .arg(QLatin1String(tls ? "https" : "http"))
                           .arg(m_bench.stationPort())
                           .arg(argument);
        else if (argument == QLatin1String("@upload"))
            argument = QLatin1Char('@') + m_elementsDir.filePath(QStringLiteral("upload"));
    }
    // After the paths above: the certificates' own paths stay as they are.
    if (tls)
        arguments = QStringList{"--cacert", m_certificates->caCertificatePath(), "--cert",
                                m_certificates->client().certificatePath, "--key", m_certificates->client().keyPath}
                    + arguments;
    // Starts at a value other than success, so an exit code that was not filled in fails the check
    // below.
    int exitCode = -1;
    QByteArray errors;
    const QByteArray received = HttpApiTest::runCurl(arguments, &exitCode, &errors);
    // Checked before the reply, so that a failed transfer is reported with curl's own message and
    // not as a difference between two texts.
    QVERIFY2(exitCode == 0, errors.constData());
    QCOMPARE(received, reply);
    QCOMPARE(FileRoutesBench::entries(folder.path()), after);
    // The listing alone would not show damaged content, so the rows that store a file also compare
    // its bytes with what curl was given.
    if (after.contains(QStringLiteral("s.seq")))
        QCOMPARE(FileRoutesBench::readFile(folder.filePath(QStringLiteral("s.seq"))), uploaded);
    if (after.contains(QStringLiteral("exportsElements/")))
        QCOMPARE(FileRoutesBench::readFile(folder.filePath(QStringLiteral("exportsElements/e.cfg"))), uploaded);
}

// Runs the tests under a QCoreApplication, which gives sockets and signals their event loop
// without needing a display.
QTEST_GUILESS_MAIN(TestHttpFileRoutes)
#include "tst_http_file_routes.moc"
