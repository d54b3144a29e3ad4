/*
 * Runs BeStationCertificates against a started station and reads the exported files back with Qt's
 * own certificate classes. One station serves the whole run, and the tests share one piece of
 * state, the local certificate held by DCertificateManager::instance(), which a remake or an
 * import replaces. Exported files go into a QTemporaryDir and vanish with the test, while the
 * installed certificate stays for the next one. The slot order therefore matters: the import test
 * comes last because it leaves the installation without material of its own, which the export
 * tests need.
 */
#include <station/configuration/services/be_api_server.h>
#include <station/configuration/services/be_station_certificates.h>
#include <station/configuration/tests/services/service_test_fixture.h>

#include <comm/d_certificate_manager.h>
#include <comm/d_connection_manager.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>

/*
 * The "own certificates" of the API server's page over a station that made
 * its material at its start: its client package exported, its material
 * made anew, and an editor taking the package a station exported; read
 * back as a client would, with Qt's PKCS#12 import.
 */
class TestBeStationCertificates : public ServiceTestFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startStation(); }
    void cleanupTestCase() { stopStation(); }

    void clientPackageIsExported();
    void exportIsRefusedWithoutWhatItNeeds_data();
    void exportIsRefusedWithoutWhatItNeeds();
    void materialMadeAgainIsAnotherCa();
    void anEditorImportsAStationsPackage();

private:
    //! The certificate of the package \a path under \a password; null when it does not open.
    static QSslCertificate certificateOf(const QString &path, const QString &password)
    {
        // The && chain short-circuits, so the import is tried only on a file that opened, and
        // certificate is read only after importPkcs12 has filled it. The nullptr leaves out the
        // list of further CA certificates a package may carry.
        QFile file(path);
        QSslKey key;
        QSslCertificate certificate;
        return file.open(QIODevice::ReadOnly)
                && QSslCertificate::importPkcs12(&file, &key, &certificate, nullptr, password.toUtf8())
            ? certificate
            : QSslCertificate();
    }
};

void TestBeStationCertificates::clientPackageIsExported()
{
    BeStationCertificates certificates;
    QVERIFY(certificates.hasMaterial());
    QVERIFY(certificates.hasOwnMaterial());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // This subfolder does not exist yet, so the service has to create it; the reads below would
    // find nothing otherwise.
    certificates.setExportFolder(folder.filePath(QStringLiteral("export")));
    QSignalSpy finished(&certificates, &BeStationCertificates::finished);
    QCOMPARE(certificates.exportClientPackage(QStringLiteral("plant-client-1")), int(BeStationCertificates::CeExported));
    // No event loop runs between the call and this check, so finished must be emitted before
    // exportClientPackage returns.
    QCOMPARE(finished.count(), 1);
    const QDir exported(certificates.exportFolder());
    const QSslCertificate client = certificateOf(exported.filePath(QStringLiteral("client.p12")), QStringLiteral("plant-client-1"));
    QVERIFY(!client.isNull());
    const QList<QSslCertificate> authority = QSslCertificate::fromPath(exported.filePath(QStringLiteral("station-ca.crt")));
    // Exactly one certificate is expected in the CA file; the check also guards the
    // authority.first() calls below, which need a list that is not empty.
    QCOMPARE(authority.size(), 1);
    // The station's own CA signed both its certificate and the client's.
    QCOMPARE(client.issuerInfo(QSslCertificate::CommonName), authority.first().subjectInfo(QSslCertificate::CommonName));
    QCOMPARE(DCertificateManager::instance()->localCertificate().issuerInfo(QSslCertificate::CommonName),
             authority.first().subjectInfo(QSslCertificate::CommonName));
    // value(0) gives a null certificate when the file is missing or empty. As client is known not
    // to be null here, that case fails the comparison instead of reading past the list.
    QCOMPARE(QSslCertificate::fromPath(exported.filePath(QStringLiteral("client.crt"))).value(0), client);
}

void TestBeStationCertificates::exportIsRefusedWithoutWhatItNeeds_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<int>("outcome");
    // Each row breaks a single condition, so the outcome tells which check refused. Here the
    // folder could be made, but the password has 5 characters; the 14 of "plant-client-1" are
    // accepted elsewhere.
    QTest::newRow("a short password") << "short" << true << int(BeStationCertificates::CePasswordTooShort);
    QTest::newRow("a folder that cannot be made") << "plant-client-1" << false << int(BeStationCertificates::CeFolderUnwritable);
}

void TestBeStationCertificates::exportIsRefusedWithoutWhatItNeeds()
{
    QFETCH(QString, password);
    QFETCH(bool, folderWritable);
    QFETCH(int, outcome);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    BeStationCertificates certificates;
    // A file where the folder would be: it cannot be made.
    const QString target = folder.filePath(QStringLiteral("export"));
    if (!folderWritable) {
        // The closed file stays on disk after blocker goes out of scope. An ordinary file in the
        // way stops the creation of the directory even for a user whom permissions would not stop.
        QFile blocker(target);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    certificates.setExportFolder(target);
    const QSslCertificate before = DCertificateManager::instance()->localCertificate();
    // Both entry points must refuse with the same outcome, and before they touch the installed
    // certificate.
    QCOMPARE(certificates.exportClientPackage(password), outcome);
    QCOMPARE(certificates.makeOwnMaterial(password), outcome);
    // Nothing was made.
    QCOMPARE(DCertificateManager::instance()->localCertificate(), before);
    // In the short password row the folder could have been made, so this shows that the password
    // is refused before a package is written.
    QVERIFY(!QFile::exists(QDir(target).filePath(QStringLiteral("client.p12"))));
}

void TestBeStationCertificates::materialMadeAgainIsAnotherCa()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    BeStationCertificates certificates;
    certificates.setExportFolder(folder.filePath(QStringLiteral("first")));
    QCOMPARE(certificates.exportClientPackage(QStringLiteral("plant-client-1")), int(BeStationCertificates::CeExported));
    // The lambda is called at once, which closes the file and lets first be const. The bytes are
    // kept for a comparison with the CA file of the second run.
    const QByteArray first = [&] {
        QFile file(QDir(certificates.exportFolder()).filePath(QStringLiteral("station-ca.crt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QSslCertificate before = DCertificateManager::instance()->localCertificate();

    // The API page hears of the new material as soon as it is made.
    BeApiServer page;
    QSignalSpy serving(&page, &BeApiServer::servingChanged);
    QSignalSpy ownChanged(&certificates, &BeStationCertificates::ownMaterialChanged);
    certificates.setExportFolder(folder.filePath(QStringLiteral("again")));
    QCOMPARE(certificates.makeOwnMaterial(QStringLiteral("plant-client-1")), int(BeStationCertificates::CeMade));
    // At least one signal is asked for, not an exact number, so making the material may notify
    // more than once. There is no wait: the signals must have arrived when makeOwnMaterial
    // returns.
    QVERIFY(ownChanged.count() >= 1);
    QVERIFY(serving.count() >= 1);
    QVERIFY(certificates.hasOwnMaterial());
    const QSslCertificate after = DCertificateManager::instance()->localCertificate();
    QVERIFY(after != before);
    QFile again(QDir(certificates.exportFolder()).filePath(QStringLiteral("station-ca.crt")));
    QVERIFY(again.open(QIODevice::ReadOnly));
    QVERIFY(again.readAll() != first);
    // makeOwnMaterial also writes a client package to the current export folder, under the
    // password it was given.
    QVERIFY(!certificateOf(QDir(certificates.exportFolder()).filePath(QStringLiteral("client.p12")),
                           QStringLiteral("plant-client-1")).isNull());
}

void TestBeStationCertificates::anEditorImportsAStationsPackage()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    BeStationCertificates station;
    station.setExportFolder(folder.path());
    QCOMPARE(station.exportClientPackage(QStringLiteral("plant-client-1")), int(BeStationCertificates::CeExported));
    const QSslCertificate client = certificateOf(folder.filePath(QStringLiteral("client.p12")), QStringLiteral("plant-client-1"));

    // The station and the editor are two objects in one process over the same certificate manager,
    // so the import below replaces the certificate the station was using.
    BeStationCertificates editor;
    // The wrong password comes first, which also shows that a refused import does not stop a later
    // one with the right password.
    QCOMPARE(editor.importClientPackage(folder.filePath(QStringLiteral("client.p12")), QStringLiteral("wrong"),
                                        folder.filePath(QStringLiteral("station-ca.crt"))),
             int(BeStationCertificates::CeNotInstalled));
    QCOMPARE(editor.importClientPackage(folder.filePath(QStringLiteral("client.p12")), QStringLiteral("plant-client-1"),
                                        folder.filePath(QStringLiteral("station-ca.crt"))),
             int(BeStationCertificates::CeImported));
    // The package is the installation's certificate now, not material of its own.
    QVERIFY(!editor.hasOwnMaterial());
    QVERIFY(editor.hasMaterial());
    QCOMPARE(DCertificateManager::instance()->localCertificate(), client);
    // The same password was long enough for the station's export above, so its length is not the
    // reason for this refusal: an installation holding an imported package has no material of its
    // own to issue a client from.
    QCOMPARE(editor.exportClientPackage(QStringLiteral("plant-client-1")), int(BeStationCertificates::CeNotMade));
}

QTEST_MAIN(TestBeStationCertificates)
#include "tst_be_station_certificates.moc"
