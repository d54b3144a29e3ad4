/*
 * Checks DCertificateData against certificates supplied by TestCertificates and against the
 * openssl command as a second reader. initTestCase installs the translator, finds openssl, makes
 * the certificates and registers the QML types; the later tests rely on all of this. Tests that
 * need a file to change or vanish work on copies in the shared folder m_dir, so the supplied
 * certificates stay untouched. SignalRecorder shows which change signals an operation emitted and
 * in what order, while LogCapture shows what it logged. The last tests go through the role table,
 * the list model and proxy, and what QML can create.
 */
#include <comm/d_certificate_data.h>

#include <test_support/log_capture.h>
#include <test_support/qml_type_check.h>
#include <test_support/tls/test_certificates.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

using StationTest::LogCapture;
using StationTest::TestCertificates;

namespace {

// Records the names of the item's change signals in the order they come.
class SignalRecorder : public QObject
{
public:
    // Recording starts here, not with the item's life: a certificate loaded by the item's
    // constructor leaves no names, so a test that loads first still starts from an empty list.
    explicit SignalRecorder(DCertificateData *item)
    {
        record(item, &DCertificateData::filePathChanged, QStringLiteral("filePathChanged"));
        record(item, &DCertificateData::expirationChanged, QStringLiteral("expirationChanged"));
        record(item, &DCertificateData::fingerprintChanged, QStringLiteral("fingerprintChanged"));
        record(item, &DCertificateData::issuerChanged, QStringLiteral("issuerChanged"));
        record(item, &DCertificateData::subjectChanged, QStringLiteral("subjectChanged"));
        record(item, &DCertificateData::validityChanged, QStringLiteral("validityChanged"));
    }

    // Repeated signals are kept as repeated names, so comparing the whole list catches a signal
    // sent twice or out of order as well as a missing one.
    QStringList names;

private:
    template<class Signal>
    void record(DCertificateData *item, Signal signal, const QString &name)
    {
        // The recorder is the context object, so the connection ends with it and the lambda cannot
        // run on a destroyed list. As lambdas take the signals, the class has no slots and needs
        // no Q_OBJECT.
        connect(item, signal, this, [this, name] { names.append(name); });
    }
};

} // namespace

// QTest runs the private slots in the order of their declaration, after initTestCase. A slot
// ending in _data fills the table for the slot of the same name without the ending, which then
// runs once for each row.
class TestCertificateData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void loadsPemAndDer_data();
    void loadsPemAndDer();
    void failedLoadLeavesItemEmpty_data();
    void failedLoadLeavesItemEmpty();
    void expiredCertificateStaysValid();
    void currentCertificateCountsItsDays();
    void fingerprintMatchesOpenssl_data();
    void fingerprintMatchesOpenssl();
    void commonNames_data();
    void commonNames();

    void setFilePathToTheSamePathDoesNothing();
    void setFilePathToAFailingPathEmitsOnlyFilePathChanged();
    void setFilePathToAGoodPathEmitsEverySignal();
    void reloadReadsTheReplacedFile();
    void reloadOfARemovedFileLeavesItemEmpty();

    void roleDefinitions_data();
    void roleDefinitions();
    void modelRoles_data();
    void modelRoles();
    void modelHeaders_data();
    void modelHeaders();
    void proxyFiltersAndSortsByRoles();

    void qmlCreatesTheItem();
    void qmlRefusesToCreateTheModels_data();
    void qmlRefusesToCreateTheModels();

private:
    //! The SHA-256 fingerprint that openssl prints for the certificate file \a path, lower-cased.
    QString opensslFingerprint(const QString &path, bool der);
    //! The expiry date that openssl reads from the PEM file \a path, as "yyyy-MM-dd".
    QString opensslExpiryDate(const QString &path);
    QString runOpenssl(const QStringList &arguments);
    //! Writes \a content over \a path in one step, as a user replacing the file would.
    static bool replaceFile(const QString &path, const QByteArray &content);
    static QByteArray readAll(const QString &path);

    // Made in initTestCase rather than with the class, so that a failure can be reported with its
    // error text. The _data functions read it too, which works because they run after
    // initTestCase.
    std::unique_ptr<TestCertificates> m_certificates;
    // One folder for the whole run. Tests that write into it must use file names of their own, or
    // they would read each other's leftovers; nowhere.crt has to stay absent.
    QTemporaryDir m_dir;
    QString m_openssl;
    // installTranslator does not take ownership, and a destroyed translator drops out of the
    // application. As a member it stays installed until the last test has run.
    QTranslator m_translator;
};

void TestCertificateData::initTestCase()
{
    // Column titles are translated once, when the role definitions are first
    // built, so the translator comes before anything that reads them.
    QVERIFY(m_translator.load(QStringLiteral("certificate_data_texts"),
        StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER))));
    QCoreApplication::installTranslator(&m_translator);

    m_openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    QVERIFY2(!m_openssl.isEmpty(), "the openssl command is needed as an independent reader of certificates");
    QVERIFY(m_dir.isValid());
    m_certificates = std::make_unique<TestCertificates>();
    QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->errorString()));

    // The QML tests depend on this registration; qmlCreatesTheItem repeats the call to show that a
    // second one does no harm.
    DCertificateData::registerClass();
}

// Gives the trimmed standard output, or an empty string after a warning if openssl did not start,
// took too long, crashed or returned an error code. Callers need no check of their own: an empty
// string fails the comparison with a loaded item's value.
QString TestCertificateData::runOpenssl(const QStringList &arguments)
{
    QProcess openssl;
    openssl.start(m_openssl, arguments);
    // The exit status is tested before the exit code because the code means nothing after a crash.
    // waitForFinished also returns false when the process never started.
    if (!openssl.waitForFinished(StationTest::c_eventuallyMs) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        qWarning() << "openssl" << arguments << "failed:" << openssl.readAllStandardError();
        return QString();
    }
    return QString::fromLatin1(openssl.readAllStandardOutput()).trimmed();
}

QString TestCertificateData::opensslFingerprint(const QString &path, bool der)
{
    // The fingerprint is the part after the first equals sign, so "sha256 Fingerprint=AB:CD"
    // becomes "ab:cd". The lower case matches the form in which the item gives its fingerprint.
    QStringList arguments { QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-fingerprint"),
        QStringLiteral("-sha256"), QStringLiteral("-in"), path };
    if (der)
        arguments << QStringLiteral("-inform") << QStringLiteral("DER");
    // "sha256 Fingerprint=AB:CD:…"
    return runOpenssl(arguments).section(QLatin1Char('='), 1).toLower();
}

QString TestCertificateData::opensslExpiryDate(const QString &path)
{
    // "notAfter=2025-12-27 15:00:00Z"
    const QString line = runOpenssl({ QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-enddate"),
        QStringLiteral("-dateopt"), QStringLiteral("iso_8601"), QStringLiteral("-in"), path });
    // Ten characters are exactly the date: "2025-12-27 15:00:00Z" is cut to "2025-12-27". The Z
    // marks UTC, so this is the UTC date of expiry.
    return line.section(QLatin1Char('='), 1).left(10);
}

bool TestCertificateData::replaceFile(const QString &path, const QByteArray &content)
{
    // QSaveFile writes to a temporary file and renames it in commit(). If the open fails or the
    // write comes up short, the chain stops before commit and the old file keeps its content.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

QByteArray TestCertificateData::readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array, which the caller cannot tell from an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestCertificateData::loadsPemAndDer_data()
{
    QTest::addColumn<QString>("path");

    // All rows hold the same certificate in different encodings and under different endings, so
    // the test can expect one subject, issuer and fingerprint throughout.
    const QString pem = m_certificates->server().certificatePath;
    QTest::newRow("PEM .crt") << pem;
    QTest::newRow("DER .cer") << m_certificates->toDer(pem, QStringLiteral("server.cer"));
    QTest::newRow("DER .der") << m_certificates->toDer(pem, QStringLiteral("server.der"));
}

void TestCertificateData::loadsPemAndDer()
{
    QFETCH(QString, path);
    // Stops a row without input here, where it would otherwise look like a failure of the item to
    // load.
    QVERIFY(!path.isEmpty());

    // Opened before the first item is made, so that the constructor's load is covered as well as
    // loadFromFile.
    LogCapture log;
    DCertificateData item(path);
    QVERIFY(item.isValid());
    QCOMPARE(item.getFilePath(), path);

    // Loading another file takes its path along with its values.
    DCertificateData other(m_certificates->caCertificatePath());
    QVERIFY(other.loadFromFile(path));
    QCOMPARE(other.getFilePath(), path);
    QCOMPARE(other.getSubject(), item.getSubject());
    QCOMPARE(item.getFileName(), QFileInfo(path).fileName());
    QCOMPARE(item.getSubject(), QStringLiteral("localhost"));
    QCOMPARE(item.getIssuer(), QStringLiteral("Station Test CA"));
    QVERIFY(!item.isExpired());
    // A certificate's fingerprint is taken over its DER bytes, so the PEM file serves as the
    // reference for the DER rows too.
    QCOMPARE(item.getFingerprint(), opensslFingerprint(m_certificates->server().certificatePath, false));
    // The silent PEM attempt on a DER file writes nothing.
    QVERIFY(!log.contains(QStringLiteral("DCertificateData")));
}

void TestCertificateData::failedLoadLeavesItemEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    // Holds the start of the expected line; the test adds a space and the path. The two different
    // texts keep a file that cannot be opened apart from one that cannot be parsed.
    QTest::addColumn<QString>("warning");

    const QString parse = QStringLiteral("DCertificateData: Failed to parse certificate from file:");
    QTest::newRow("text file") << QByteArray("this is a note, not a certificate\n") << true << parse;
    QTest::newRow("empty file") << QByteArray() << true << parse;
    // The first 200 bytes keep the BEGIN line and a piece of the encoded body but lose the END
    // line.
    QTest::newRow("truncated PEM") << readAll(m_certificates->server().certificatePath).left(200) << true << parse;
    QTest::newRow("missing file") << QByteArray() << false
                                  << QStringLiteral("DCertificateData: Failed to open certificate file:");
}

void TestCertificateData::failedLoadLeavesItemEmpty()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(QString, warning);

    // Turns the row's tag into a file name of its own: "text file" becomes text-file.crt. For
    // "missing file" the path is built in the same way but nothing is written there.
    const QString path = m_dir.filePath(QStringLiteral("%1.crt").arg(
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
    if (exists)
        QVERIFY(replaceFile(path, content));

    // A loaded item first, so that the failure has something to clear.
    const QString good = m_certificates->server().certificatePath;
    DCertificateData item(good);
    QVERIFY(item.isValid());
    SignalRecorder signalsSeen(&item);

    // Capturing starts after the good load, so the single line expected below can come only from
    // the failing one.
    LogCapture log;
    QVERIFY(!item.loadFromFile(path));

    // The line is the message alone, without the items of a pattern line.
    const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("DCertificateData"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtWarningMsg);
    QCOMPARE(lines.first().text, warning + QLatin1Char(' ') + path);

    // A failed loadFromFile clears the values without a signal and leaves the path at the last
    // good file. setFilePath differs: it takes over the failing path and announces it.
    QCOMPARE(signalsSeen.names, QStringList());
    QCOMPARE(item.getFilePath(), good);
    QVERIFY(!item.isValid());
    // An empty item is both not valid and expired, with -1 days left, so code that looks at the
    // expiry alone does not take it for a current certificate.
    QVERIFY(item.isExpired());
    QCOMPARE(item.daysUntilExpiry(), -1);
    QCOMPARE(item.getExpiration(), QString());
    QCOMPARE(item.getFingerprint(), QString());
    QCOMPARE(item.getIssuer(), QString());
    QCOMPARE(item.getSubject(), QString());
}

void TestCertificateData::expiredCertificateStaysValid()
{
    const QString path = m_certificates->expiredClient().certificatePath;
    DCertificateData item(path);

    // isValid says that a certificate was loaded, not that it is still in date. The expiry shows
    // in isExpired and in a negative number of days.
    QVERIFY(item.isValid());
    QVERIFY(item.isExpired());
    QVERIFY2(item.daysUntilExpiry() < 0, qPrintable(QString::number(item.daysUntilExpiry())));
    QCOMPARE(item.getExpiration(), opensslExpiryDate(path));
}

void TestCertificateData::currentCertificateCountsItsDays()
{
    const StationTest::TlsIdentity identity = m_certificates->makeIdentity(QStringLiteral("forty-five"), 45);
    QVERIFY(!identity.certificatePath.isEmpty());
    DCertificateData item(identity.certificatePath);

    QVERIFY(item.isValid());
    QVERIFY(!item.isExpired());
    // Made a moment ago for 45 days; a midnight may pass while the test runs.
    QVERIFY2(item.daysUntilExpiry() >= 44 && item.daysUntilExpiry() <= 45,
        qPrintable(QString::number(item.daysUntilExpiry())));
    // The expected date is read from the certificate rather than worked out as today plus 45, so a
    // midnight during the run cannot upset it.
    QCOMPARE(item.getExpiration(), opensslExpiryDate(identity.certificatePath));
}

void TestCertificateData::fingerprintMatchesOpenssl_data()
{
    QTest::addColumn<QString>("path");
    // Tells openssl how to read the file and must agree with the file's encoding; the item gets no
    // such hint and finds the format by itself.
    QTest::addColumn<bool>("der");

    QTest::newRow("station CA") << m_certificates->caCertificatePath() << false;
    QTest::newRow("foreign client") << m_certificates->foreignClient().certificatePath << false;
    QTest::newRow("DER client") << m_certificates->toDer(
        m_certificates->client().certificatePath, QStringLiteral("client.cer"))
                                << true;
}

void TestCertificateData::fingerprintMatchesOpenssl()
{
    QFETCH(QString, path);
    QFETCH(bool, der);

    DCertificateData item(path);
    const QString fingerprint = item.getFingerprint();
    // 32 bytes make 64 hex digits, and the 31 colons between them bring the length to 95. The
    // pattern below says the same as one pair followed by 31 groups of a colon and a pair.
    QCOMPARE(fingerprint.size(), 95);
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{2}(:[0-9a-f]{2}){31}$")).match(fingerprint).hasMatch(),
        qPrintable(fingerprint));
    QCOMPARE(fingerprint, opensslFingerprint(path, der));
}

void TestCertificateData::commonNames_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<int>("commonNames");

    QTest::newRow("one CN") << QStringLiteral("/O=Plant/CN=only") << 1;
    QTest::newRow("two CNs") << QStringLiteral("/CN=first/CN=second") << 2;
    QTest::newRow("no CN") << QStringLiteral("/O=No Name") << 0;
}

void TestCertificateData::commonNames()
{
    QFETCH(QString, subject);
    QFETCH(int, commonNames);

    const StationTest::TlsIdentity identity = m_certificates->makeIdentityWithSubject(subject, 30);
    QVERIFY(!identity.certificatePath.isEmpty());
    const QStringList names = identity.certificate().subjectInfo(QSslCertificate::CommonName);
    // Makes sure that the certificate really carries as many common names as the row asks for;
    // otherwise the checks on the item would test some other case.
    QCOMPARE(names.size(), commonNames);

    DCertificateData item(identity.certificatePath);
    QVERIFY(item.isValid());
    // value(0) gives an empty string for an empty list, so the same comparison serves the row
    // without a CN. With two names the item has to show the one Qt lists first, not a joined text.
    QCOMPARE(item.getSubject(), names.value(0));
    QCOMPARE(item.getIssuer(), QStringLiteral("Station Test CA"));
    // The comparison of the subject would also pass with both sides empty, so rows that carry a
    // name ask for a non-empty subject as well.
    if (commonNames == 0)
        QCOMPARE(item.getSubject(), QString());
    else
        QVERIFY(!item.getSubject().isEmpty());
}

void TestCertificateData::setFilePathToTheSamePathDoesNothing()
{
    const QString path = m_dir.filePath(QStringLiteral("same.crt"));
    QVERIFY(replaceFile(path, readAll(m_certificates->server().certificatePath)));
    DCertificateData item(path);
    const QString fingerprint = item.getFingerprint();
    // Without this check the later comparison of fingerprints could pass on two empty strings.
    QVERIFY(!fingerprint.isEmpty());

    // Another certificate under the same name: a reload would show it.
    QVERIFY(replaceFile(path, readAll(m_certificates->client().certificatePath)));
    SignalRecorder signalsSeen(&item);
    item.setFilePath(path);

    // The same path is no request to read again, even though the file behind it has changed: a
    // load would have turned the subject into "station-client". Reading a replaced file again is
    // the task of reload().
    QCOMPARE(signalsSeen.names, QStringList());
    QCOMPARE(item.getFingerprint(), fingerprint);
    QCOMPARE(item.getSubject(), QStringLiteral("localhost"));
}

void TestCertificateData::setFilePathToAFailingPathEmitsOnlyFilePathChanged()
{
    DCertificateData item(m_certificates->server().certificatePath);
    QVERIFY(item.isValid());
    SignalRecorder signalsSeen(&item);
    const QString missing = m_dir.filePath(QStringLiteral("nowhere.crt"));

    item.setFilePath(missing);

    // The values are cleared without signals of their own. A listener learns of the failure
    // through filePathChanged and has to read the validity and the rest again at that point.
    QCOMPARE(signalsSeen.names, QStringList { QStringLiteral("filePathChanged") });
    QCOMPARE(item.getFilePath(), missing);
    QCOMPARE(item.getFileName(), QStringLiteral("nowhere.crt"));
    QVERIFY(!item.isValid());
    QCOMPARE(item.getFingerprint(), QString());
    QCOMPARE(item.getSubject(), QString());
}

void TestCertificateData::setFilePathToAGoodPathEmitsEverySignal()
{
    DCertificateData item;
    QCOMPARE(item.getFilePath(), QString());
    QVERIFY(!item.isValid());
    SignalRecorder signalsSeen(&item);

    item.setFilePath(m_certificates->client().certificatePath);

    // The order is checked along with the names: the signals for the values come first and
    // filePathChanged closes the series.
    QCOMPARE(signalsSeen.names,
        (QStringList { QStringLiteral("expirationChanged"), QStringLiteral("fingerprintChanged"),
            QStringLiteral("issuerChanged"), QStringLiteral("subjectChanged"), QStringLiteral("validityChanged"),
            QStringLiteral("filePathChanged") }));
    QCOMPARE(item.getSubject(), QStringLiteral("station-client"));
    QVERIFY(item.isValid());
}

void TestCertificateData::reloadReadsTheReplacedFile()
{
    const QString path = m_dir.filePath(QStringLiteral("replaced.pem"));
    QVERIFY(replaceFile(path, readAll(m_certificates->server().certificatePath)));
    QScopedPointer<DCertificateData> item(new DCertificateData(path));
    QCOMPARE(item->getSubject(), QStringLiteral("localhost"));

    // The foreign client: another issuer, subject, fingerprint and date.
    const QString replacement = m_certificates->foreignClient().certificatePath;
    QVERIFY(replaceFile(path, readAll(replacement)));
    SignalRecorder signalsSeen(item.data());
    QVERIFY(item->reload());

    // The same series as after setFilePath to a good file, but without filePathChanged, as
    // reload() stays on its path.
    QCOMPARE(signalsSeen.names,
        (QStringList { QStringLiteral("expirationChanged"), QStringLiteral("fingerprintChanged"),
            QStringLiteral("issuerChanged"), QStringLiteral("subjectChanged"), QStringLiteral("validityChanged") }));
    QCOMPARE(item->getSubject(), QStringLiteral("foreign-client"));
    QCOMPARE(item->getIssuer(), QStringLiteral("Foreign Test CA"));
    // The reference is the file the copy was made from; the bytes are the same, so the
    // fingerprints must be too.
    QCOMPARE(item->getFingerprint(), opensslFingerprint(replacement, false));
    QCOMPARE(item->getFilePath(), path);
}

void TestCertificateData::reloadOfARemovedFileLeavesItemEmpty()
{
    const QString path = m_dir.filePath(QStringLiteral("removed.pem"));
    QVERIFY(replaceFile(path, readAll(m_certificates->server().certificatePath)));
    const QSharedPointer<DCertificateData> item = DCertificateData::create(path);
    QVERIFY(item->isValid());
    // The shared pointer owns the item. A QObject parent would be a second owner and could delete
    // it again.
    QVERIFY(!item->parent());
    QVERIFY(QFile::remove(path));

    LogCapture log;
    SignalRecorder signalsSeen(item.data());
    QVERIFY(!item->reload());

    QCOMPARE(signalsSeen.names, QStringList());
    // Counts the full line with its path, so a reload that warned twice would fail here as well.
    QCOMPARE(log.count(QStringLiteral("DCertificateData: Failed to open certificate file: ") + path), 1);
    QVERIFY(!item->isValid());
    QCOMPARE(item->getFilePath(), path);
}

void TestCertificateData::roleDefinitions_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("propertyName");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("title");

    // Roles count up from Qt::UserRole + 1, which is 257, in the order of the list: index 3 has
    // role 260. The first three properties also get the columns 0 to 2; the others have column -1
    // and their property name as title. A property inserted in the middle shifts all the numbers
    // after it.
    QTest::newRow("fileName") << 0 << "fileName" << 257 << 0 << "File";
    QTest::newRow("expiration") << 1 << "expiration" << 258 << 1 << "Expires on";
    QTest::newRow("fingerprint") << 2 << "fingerprint" << 259 << 2 << "SHA-256 fingerprint";
    QTest::newRow("filePath") << 3 << "filePath" << 260 << -1 << "filePath";
    QTest::newRow("issuer") << 4 << "issuer" << 261 << -1 << "issuer";
    QTest::newRow("subject") << 5 << "subject" << 262 << -1 << "subject";
    QTest::newRow("isValid") << 6 << "isValid" << 263 << -1 << "isValid";
    QTest::newRow("isExpired") << 7 << "isExpired" << 264 << -1 << "isExpired";
    QTest::newRow("daysUntilExpiry") << 8 << "daysUntilExpiry" << 265 << -1 << "daysUntilExpiry";
}

void TestCertificateData::roleDefinitions()
{
    QFETCH(int, index);
    QFETCH(QString, propertyName);
    QFETCH(int, role);
    QFETCH(int, column);
    QFETCH(QString, title);

    // Taken as a reference because the check below compares addresses; a copy of the list would
    // have another address.
    const QList<__qobjectsqmllist::RoleDefinition> &definitions = DCertificateData::getRoleDefinitions();
    QCOMPARE(definitions.size(), 9);
    // Built once: a second call hands out the same list and numbers nothing more.
    QCOMPARE(&DCertificateData::getRoleDefinitions(), &definitions);
    // The counters rest on the last numbers given out: nine roles after 256 end at 265, and three
    // columns counted from 0 end at 2.
    QCOMPARE(DCertificateData::m_lastRoleIndex, 265);
    QCOMPARE(DCertificateData::m_lastColumnIndex, 2);

    const __qobjectsqmllist::RoleDefinition &definition = definitions.at(index);
    QCOMPARE(definition.propertyName, propertyName);
    QCOMPARE(definition.role, role);
    QCOMPARE(definition.column, column);
    QCOMPARE(definition.headerText, title);
    // Every role names a readable property of the item.
    QVERIFY(DCertificateData::staticMetaObject.indexOfProperty(qPrintable(propertyName)) >= 0);
}

void TestCertificateData::modelRoles_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("propertyName");

    // The rows come from the role list itself, so a role added later is tested here without a new
    // row.
    for (const __qobjectsqmllist::RoleDefinition &definition : DCertificateData::getRoleDefinitions())
        QTest::newRow(qPrintable(definition.propertyName)) << definition.role << definition.propertyName;
}

void TestCertificateData::modelRoles()
{
    QFETCH(int, role);
    QFETCH(QString, propertyName);

    OLM_DCertificateData model;
    const QSharedPointer<DCertificateData> item
        = DCertificateData::create(m_certificates->expiredClient().certificatePath);
    model.append(item);
    const QModelIndex index = model.index(0);

    QCOMPARE(model.data(index, role), item->property(qPrintable(propertyName)));
    // Two invalid variants would also compare equal, so the role must deliver a real value besides
    // matching the property.
    QVERIFY(model.data(index, role).isValid());
    if (role == 257)
        QCOMPARE(model.data(index, role).toString(), QFileInfo(item->getFilePath()).fileName());

    // Role 256 is the item itself; roles past the list and rows past the end give nothing.
    QCOMPARE(model.data(index, Qt::UserRole).value<QObject *>(), static_cast<QObject *>(item.data()));
    QVERIFY(!model.data(index, 266).isValid());
    QVERIFY(!model.data(model.index(1), role).isValid());
}

void TestCertificateData::modelHeaders_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QVariant>("title");

    QTest::newRow("0") << 0 << QVariant(QStringLiteral("File"));
    QTest::newRow("1") << 1 << QVariant(QStringLiteral("Expires on"));
    QTest::newRow("2") << 2 << QVariant(QStringLiteral("SHA-256 fingerprint"));
    QTest::newRow("3: no column") << 3 << QVariant();
    // Roles without a column store -1, so a plain search for the section number would hit
    // filePath. The row asks for no title in that case.
    QTest::newRow("-1: the roles without column") << -1 << QVariant();
}

void TestCertificateData::modelHeaders()
{
    QFETCH(int, section);
    QFETCH(QVariant, title);

    OLM_DCertificateData model;
    QVERIFY(!model.header(1).isValid()); // an empty list has no header
    model.append(DCertificateData::create(m_certificates->server().certificatePath));

    QCOMPARE(model.header(section), title);
    QCOMPARE(model.headerData(section, Qt::Horizontal), title);
    QVERIFY(!model.headerData(section, Qt::Vertical).isValid());
}

void TestCertificateData::proxyFiltersAndSortsByRoles()
{
    OLM_DCertificateData model;
    model.setItems({ DCertificateData::create(m_certificates->server().certificatePath),
        DCertificateData::create(m_certificates->expiredClient().certificatePath),
        DCertificateData::create(m_certificates->caCertificatePath()) });
    OLPM_DCertificateData proxy;
    proxy.setSourceModel(&model);

    // The source holds a current server certificate, an expired client and a current CA; the
    // filter drops the client and leaves two rows.
    proxy.setFilterValue(QStringLiteral("isExpired"), false);
    QCOMPARE(proxy.length(), 2);
    proxy.setSortField(QStringLiteral("subject"));
    const auto subjectAt = [&](int row) {
        return proxy.index(row, 0).data(Qt::UserRole).value<QObject *>()->property("subject").toString();
    };
    // The upper-case S sorts before the lower-case l, so the comparison of subjects is
    // case-sensitive. The source has the server certificate first, so this order also proves that
    // the proxy sorted the rows.
    QCOMPARE(subjectAt(0), QStringLiteral("Station Test CA"));
    QCOMPARE(subjectAt(1), QStringLiteral("localhost"));

    proxy.clearFilters();
    QCOMPARE(proxy.length(), 3);
}

void TestCertificateData::qmlCreatesTheItem()
{
    // The helper returns the error text, so an empty string means that the type could be created.
    QCOMPARE(StationTest::createRegisteredType(QStringLiteral("App"), QStringLiteral("DCertificateData")), QString());

    // The item's properties reach QML; an empty item reads as the empty state.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import App 1.0\nDCertificateData { property string shown: fileName + '|' + isValid + '|' "
                      "+ daysUntilExpiry }\n",
        QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    // An empty item has no file name, is not valid and counts -1 days, which the binding joins to
    // "|false|-1".
    QCOMPARE(object->property("shown").toString(), QStringLiteral("|false|-1"));

    // A second registration changes nothing.
    DCertificateData::registerClass();
    QCOMPARE(StationTest::createRegisteredType(QStringLiteral("App"), QStringLiteral("DCertificateData")), QString());
}

void TestCertificateData::qmlRefusesToCreateTheModels_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("model") << QStringLiteral("OLM_DCertificateData");
    QTest::newRow("proxy") << QStringLiteral("OLPM_DCertificateData");
}

void TestCertificateData::qmlRefusesToCreateTheModels()
{
    QFETCH(QString, type);

    const QString error = StationTest::createRegisteredType(QStringLiteral("App"), type);
    QVERIFY2(error.contains(QStringLiteral("interface")), qPrintable(error));
    // An unregistered type would fail to be created as well, but with this message. Its absence
    // shows that QML knows the type and refuses only to create it.
    QVERIFY2(!error.contains(QStringLiteral("is not a type")), qPrintable(error));
}

QTEST_MAIN(TestCertificateData)
#include "tst_certificate_data.moc"
