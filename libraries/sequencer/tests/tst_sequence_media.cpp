/*
 * Puts pictures, PDF documents and scripts through a Sequence and reads back what then lies in its
 * unpacked folders. Two paths are exercised: files handed over directly with the add calls, and
 * external links that are recorded first and fetched later by loadExternalMediaFiles(), for which
 * a share resolver turns a link's address into a folder. init() gives each test a new Sequence, so
 * a test sets its own resolver and links. The helpers build source files and a default link, which
 * tests then alter key by key. Failures are read from empty return values, from the captured log
 * or from a DErrorInfo.
 */
#include <utilities/kernel/d_error_registry.h>
#include <pdfdoclib/d_pdf_document.h>
#include <sequencer/printing/label_printer.h>
#include <test_support/log_capture.h>
#include <sequencer/model/sequence.h>
#include <sequencer/sequencer_errors.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Media files, external media and links of a sequence, on real pictures,
// PDF documents and share folders in a temporary directory.
class TestSequenceMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void picturesAreScaledAndMarked_data();
    void picturesAreScaledAndMarked();
    void samePictureIsStoredOnce();
    void otherPicturesOfOneNameGetNumbers();
    void filesThatAreNoPicturesAreRefused();
    void pdfIsCopiedAndAFailedCopyGivesNoName();
    void scriptsAndBackupsAreCopied();
    void removeAndListMediaFiles();
    void mediaSourcesAreFoundAtAnyDepth();
    void externalLinksCollectSteps();
    void deletingAStepFromALink();
    void filterKeepsLinksInUse();
    void strictLoadStopsAtTheFirstFailure_data();
    void strictLoadStopsAtTheFirstFailure();
    void tolerantLoadMarksMissingPictures();
    void linksGoToTheirDirectories();
    void pdfLinksBecomePagePictures();
    void linkNamesThatAreNoPlainNamesTouchNothing();
    void labelPreviewIsSignalled();

private:
    QString picture(const QString &name, const QSize &size, const char *format = "PNG", QColor colour = Qt::red);
    QString twoPagePdf(const QString &path);
    static QVariantMap link(const QString &name, const QString &stepId);
    ShareResolver shareAt(const QString &root);

    // Deletes the whole tree when the test object dies, so tests leave their files where they are.
    QTemporaryDir m_temp;
    // Files to be added directly lie here, files to be fetched through links under m_share. Both
    // paths are set anew by init().
    QString m_sources;
    QString m_share;
    std::unique_ptr<Sequence> m_sequence;
};

void TestSequenceMedia::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // On Unix QDir::tempPath() follows TMPDIR, so temporary files made through Qt land in m_temp
    // and vanish with it. It is set here because init() creates the first Sequence right
    // afterwards.
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    SequencerErrors::registerAll();
}

// Qt Test calls this before each test function and again for each data row. The folder names carry
// the function name, so functions do not see each other's source files, while the rows of one
// function share a folder.
void TestSequenceMedia::init()
{
    m_sources = m_temp.filePath(QStringLiteral("sources-%1").arg(QTest::currentTestFunction()));
    m_share = m_temp.filePath(QStringLiteral("share-%1").arg(QTest::currentTestFunction()));
    QDir().mkpath(m_sources);
    // mkpath() also creates the share folder itself. "docs" is the folder that the default link
    // from link() points to.
    QDir().mkpath(m_share + QStringLiteral("/docs"));
    // The new Sequence is fully built before the assignment destroys the previous one, so for a
    // moment two exist.
    m_sequence = std::make_unique<Sequence>();
    m_sequence->newProject(m_temp.filePath(QStringLiteral("sequences")));
}

// Writes a picture of one colour and returns its path. An existing file of that name is
// overwritten, which otherPicturesOfOneNameGetNumbers() relies on. The colour is what makes two
// pictures of equal size differ in content.
QString TestSequenceMedia::picture(const QString &name, const QSize &size, const char *format, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = m_sources + QLatin1Char('/') + name;
    QImageWriter writer(path, format);
    // Texts have to be set before write(), which puts them into the file.
    // picturesAreScaledAndMarked() looks for this one in the stored picture.
    writer.setText(QStringLiteral("Author"), QStringLiteral("line"));
    writer.write(image);
    return path;
}

QString TestSequenceMedia::twoPagePdf(const QString &path)
{
    // The writer is declared before the painter because locals die in reverse order and the
    // painter must not outlive its device.
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("first"));
    writer.newPage();
    painter.drawText(100, 100, QStringLiteral("second"));
    // Finishes the document, so that callers can copy or measure a complete file at once.
    painter.end();
    return path;
}

// Builds the link that the tests start from: it resolves through shareAt() and points into
// "docs/". The keys, including "adress", are spelt as the tests later read them back from the
// Sequence. There is no "type" and no "pageNumber"; tests for scripts and PDF pages insert those.
QVariantMap TestSequenceMedia::link(const QString &name, const QString &stepId)
{
    return { { QStringLiteral("name"), name }, { QStringLiteral("uuid"), stepId },
        { QStringLiteral("adress"), QStringLiteral("server/share") }, { QStringLiteral("path"), QStringLiteral("docs/") },
        { QStringLiteral("lastModification"), QStringLiteral("1") } };
}

// Knows a single address, "server/share". With the root /tmp/s it answers /tmp/s/, which together
// with the link's "docs/" and "a.png" spells /tmp/s/docs/a.png. For another address it clears ok
// and returns an empty string.
ShareResolver TestSequenceMedia::shareAt(const QString &root)
{
    // root is captured by value, since the resolver is kept by the Sequence and called after this
    // function has returned.
    return [root](const QString &address, bool &ok) {
        ok = address == QLatin1String("server/share");
        return ok ? root + QLatin1Char('/') : QString();
    };
}

void TestSequenceMedia::picturesAreScaledAndMarked_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("stored");
    // Both rows end at a width of 2000 with the proportions kept: 400x300 grows by five to
    // 2000x1500, and 4000x1000 is halved to 2000x500.
    QTest::newRow("small png") << QSize(400, 300) << QByteArray("PNG") << QSize(2000, 1500);
    QTest::newRow("wide jpeg") << QSize(4000, 1000) << QByteArray("JPEG") << QSize(2000, 500);
}

void TestSequenceMedia::picturesAreScaledAndMarked()
{
    QFETCH(QSize, size);
    QFETCH(QByteArray, format);
    QFETCH(QSize, stored);
    // The space in "photo 1" is deliberate: the stored name must come back as "photo_1" with the
    // extension unchanged.
    const QString source = picture(QStringLiteral("photo 1.") + QString::fromLatin1(format).toLower(), size, format.constData());
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The checksum covers the bytes of the source file, not the scaled picture, and is kept as
    // decimal text. It has to be computed from the file because the stored picture has other
    // bytes.
    const QString crc = QString::number(qChecksum(file.readAll().constData(), uint(file.size())));

    const QString name = m_sequence->addMediaFile(source);
    QCOMPARE(name, QStringLiteral("photo_1.") + QString::fromLatin1(format).toLower());
    // The reader is opened without a format, so format() tells what the content is rather than
    // repeating what the test asked for.
    QImageReader reader(m_sequence->unpackedMediaDirectoryPath() + QLatin1Char('/') + name);
    QCOMPARE(reader.size(), stored);
    QCOMPARE(reader.format(), format.toLower());
    QCOMPARE(reader.text(QStringLiteral("CRC")), crc);
    // The source's own texts travel with the stored picture.
    QCOMPARE(reader.text(QStringLiteral("Author")), QStringLiteral("line"));
    QCOMPARE(m_sequence->getImageSize(name), stored);
    // An unknown name yields the size of a default QSize, which is invalid, and not 0x0.
    QCOMPARE(m_sequence->getImageSize(QStringLiteral("missing.png")), QSize(-1, -1));
}

void TestSequenceMedia::samePictureIsStoredOnce()
{
    const QString source = picture(QStringLiteral("a.png"), QSize(40, 30));
    QCOMPARE(m_sequence->addMediaFile(source), QStringLiteral("a.png"));
    // Adding the same file again returns the name already in use instead of a numbered one, and
    // the list below still holds one entry.
    QCOMPARE(m_sequence->addMediaFile(source), QStringLiteral("a.png"));
    QCOMPARE(m_sequence->listMediaFiles(), QStringList { QStringLiteral("a.png") });

    // Only names that begin with the new base are looked at.
    QVERIFY(QFile::copy(source, m_sources + QStringLiteral("/b.png")));
    // The bytes equal those of a.png, yet the picture is stored a second time under its own name.
    QCOMPARE(m_sequence->addMediaFile(m_sources + QStringLiteral("/b.png")), QStringLiteral("b.png"));
}

void TestSequenceMedia::otherPicturesOfOneNameGetNumbers()
{
    // The first source already bears the underscore, the next two have a space. All three come to
    // photo_1.png after cleaning the name, but differ in colour, so the later ones get -2 and -3.
    // The number goes before the extension and starts at 2.
    QCOMPARE(m_sequence->addMediaFile(picture(QStringLiteral("photo_1.png"), QSize(40, 30), "PNG", Qt::red)),
        QStringLiteral("photo_1.png"));
    QCOMPARE(m_sequence->addMediaFile(picture(QStringLiteral("photo 1.png"), QSize(40, 30), "PNG", Qt::green)),
        QStringLiteral("photo_1-2.png"));
    // Overwrites the green source file. The green picture added before lives on as photo_1-2.png
    // in the sequence, so blue cannot take that name.
    QCOMPARE(m_sequence->addMediaFile(picture(QStringLiteral("photo 1.png"), QSize(40, 30), "PNG", Qt::blue)),
        QStringLiteral("photo_1-3.png"));
}

void TestSequenceMedia::filesThatAreNoPicturesAreRefused()
{
    // The extension promises a picture and the content does not hold one, so a check of the name
    // alone would let it pass.
    QFile text(m_sources + QStringLiteral("/notes.png"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();
    // Must exist before the call whose message it is to catch.
    StationTest::LogCapture log;
    QCOMPARE(m_sequence->addMediaFile(text.fileName()), QString());
    QVERIFY(log.contains(QStringLiteral("ERROR: Failure to save an invalid media file in the sequence")));
    QCOMPARE(m_sequence->addMediaFile(m_sources + QStringLiteral("/missing.png")), QString());
    // Neither refusal may leave a partly written file behind in the media folder.
    QVERIFY(m_sequence->listMediaFiles().isEmpty());
}

void TestSequenceMedia::pdfIsCopiedAndAFailedCopyGivesNoName()
{
    const QString pdf = twoPagePdf(m_sources + QStringLiteral("/work plan.pdf"));
    QCOMPARE(m_sequence->addMediaFile(pdf), QStringLiteral("work_plan.pdf"));
    // Unlike pictures, a PDF is taken over without conversion, so its size has to stay the same.
    QCOMPARE(QFileInfo(m_sequence->unpackedMediaDirectoryPath() + QStringLiteral("/work_plan.pdf")).size(),
        QFileInfo(pdf).size());

    // A folder in the way: neither removed nor replaced, so the copy fails.
    QVERIFY(QDir().mkpath(m_sequence->unpackedMediaDirectoryPath() + QStringLiteral("/blocked.pdf")));
    // The source bears the very name of the folder, so the copy's target is already taken when
    // addMediaFile() runs.
    QVERIFY(QFile::copy(pdf, m_sources + QStringLiteral("/blocked.pdf")));
    StationTest::LogCapture log;
    QCOMPARE(m_sequence->addMediaFile(m_sources + QStringLiteral("/blocked.pdf")), QString());
    QVERIFY(log.contains(QStringLiteral("ERROR: Failure to save PDF file in the sequence")));
}

void TestSequenceMedia::scriptsAndBackupsAreCopied()
{
    QFile script(m_sources + QStringLiteral("/my script.py"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("print(1)\n");
    script.close();
    QCOMPARE(m_sequence->addScriptFile(script.fileName()), QStringLiteral("my_script.py"));
    // One source goes to two places under the same cleaned name. The script and backup folders are
    // separate, so no number is added.
    QCOMPARE(m_sequence->addBackupFile(script.fileName()), QStringLiteral("my_script.py"));
    QVERIFY(QFileInfo::exists(m_sequence->unpackedScriptsDirectoryPath() + QStringLiteral("/my_script.py")));
    QVERIFY(QFileInfo::exists(m_sequence->unpackedToolBackupsDirectoryPath() + QStringLiteral("/my_script.py")));
    // A source that does not exist gives an empty name, as with media files.
    QCOMPARE(m_sequence->addScriptFile(m_sources + QStringLiteral("/none.py")), QString());
}

void TestSequenceMedia::removeAndListMediaFiles()
{
    m_sequence->addMediaFile(picture(QStringLiteral("a.png"), QSize(4, 3)));
    const QString outside = m_sequence->unpackedSequenceDirectoryPath() + QStringLiteral("/scripts/keep.txt");
    QFile keep(outside);
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();

    // The name leads out of the media folder to a file that does exist there. Removal must leave
    // it alone, while the plain name below is deleted.
    m_sequence->removeMediaFile(QStringLiteral("../scripts/keep.txt"));
    QVERIFY(QFileInfo::exists(outside));
    m_sequence->removeMediaFile(QStringLiteral("a.png"));
    QVERIFY(m_sequence->listMediaFiles().isEmpty());
}

void TestSequenceMedia::mediaSourcesAreFoundAtAnyDepth()
{
    // The first step hides its sources two levels down in mediaData and stepMedia. The second
    // marks itself as external and holds a script, a backup and a "source" that is a number.
    const QJsonArray steps { QJsonObject { { QStringLiteral("mediaData"),
                                 QJsonObject { { QStringLiteral("stepMedia"),
                                     QJsonArray { QJsonObject { { QStringLiteral("source"), QStringLiteral("a.png") } },
                                         QJsonObject { { QStringLiteral("source"), QStringLiteral("a.png") } } } } } } },
        QJsonObject { { QStringLiteral("externalMedia"), true }, { QStringLiteral("preprocess"), QStringLiteral("p.py") },
            { QStringLiteral("backupFileName"), QStringLiteral("b.bak") }, { QStringLiteral("source"), 3 } } };
    QStringList sources;
    QStringList external;
    Sequence::extractMediaSources(steps, sources, external);
    // Repeated names are kept, and the number 3 is passed over because it is no string.
    // QJsonObject sorts its keys, so a plain walk would meet backupFileName before preprocess; the
    // result has p.py first.
    QCOMPARE(sources, (QStringList { "a.png", "a.png", "p.py", "b.bak" }));
    // Only what stands in the object with externalMedia set is listed here, and it appears in the
    // other list as well.
    QCOMPARE(external, (QStringList { "p.py", "b.bak" }));
}

void TestSequenceMedia::externalLinksCollectSteps()
{
    m_sequence->addExternalLink(link(QStringLiteral("doc.png"), QStringLiteral("S1")));
    m_sequence->addExternalLink(link(QStringLiteral("doc.png"), QStringLiteral("S2")));
    // S1 is already recorded, so the list of steps stays at S1, S2.
    m_sequence->addExternalLink(link(QStringLiteral("doc.png"), QStringLiteral("S1")));
    QCOMPARE(m_sequence->getExertnalLinksMap().size(), 1);
    QCOMPARE(m_sequence->getExertnalLinksMap().first().value(QStringLiteral("stepIds")).toStringList(),
        (QStringList { "S1", "S2" }));

    // The same name with another address but the same lastModification "1": the recorded address
    // stays.
    QVariantMap moved = link(QStringLiteral("doc.png"), QStringLiteral("S3"));
    moved.insert(QStringLiteral("adress"), QStringLiteral("other/share"));
    m_sequence->addExternalLink(moved);
    QCOMPARE(m_sequence->getExertnalLinksMap().first().value(QStringLiteral("adress")).toString(),
        QStringLiteral("server/share"));
    // With "2" the link counts as changed and the new address replaces the old one.
    moved.insert(QStringLiteral("lastModification"), QStringLiteral("2"));
    m_sequence->addExternalLink(moved);
    QCOMPARE(m_sequence->getExertnalLinksMap().first().value(QStringLiteral("adress")).toString(),
        QStringLiteral("other/share"));
}

void TestSequenceMedia::deletingAStepFromALink()
{
    // Three cases in one list: a.png is used by S1 alone, b.png by S1 and S2, and c.png by S2
    // alone.
    m_sequence->addExternalLink(link(QStringLiteral("a.png"), QStringLiteral("S1")));
    m_sequence->addExternalLink(link(QStringLiteral("b.png"), QStringLiteral("S1")));
    m_sequence->addExternalLink(link(QStringLiteral("b.png"), QStringLiteral("S2")));
    m_sequence->addExternalLink(link(QStringLiteral("c.png"), QStringLiteral("S2")));

    m_sequence->deleteExternalLink(QStringLiteral("a.png"), QStringLiteral("S1"));
    m_sequence->deleteExternalLink(QStringLiteral("b.png"), QStringLiteral("S1"));
    m_sequence->deleteExternalLink(QStringLiteral("c.png"), QStringLiteral("S1"));
    const QList<QVariantMap> links = m_sequence->getExertnalLinksMap();
    // Taking S1 away empties a.png, which then disappears as a whole. b.png keeps S2, and c.png is
    // untouched since it never had S1. What remains is b.png and c.png, in that order.
    QCOMPARE(links.size(), 2);
    QCOMPARE(links.at(0).value(QStringLiteral("stepIds")).toStringList(), QStringList { QStringLiteral("S2") });
    QCOMPARE(links.at(1).value(QStringLiteral("stepIds")).toStringList(), QStringList { QStringLiteral("S2") });
}

void TestSequenceMedia::filterKeepsLinksInUse()
{
    QList<QVariantMap> links;
    for (const char *name : { "Doc.PDF", "doc2.pdf", "a.png", "gone.png" }) {
        QVariantMap entry { { QStringLiteral("name"), QLatin1String(name) },
            { QStringLiteral("stepIds"), QStringList { "S1", "S9" } } };
        links.append(entry);
    }
    // gone.png is among the media in use, but its only step S9 is not among the known steps, and
    // that is enough to drop it.
    links[3].insert(QStringLiteral("stepIds"), QStringList { QStringLiteral("S9") });
    // A PDF link counts as used when a page picture bears its base name: Doc.PDF matches
    // Doc_page_3.png whatever the case of the extension. The base name is compared exactly, so
    // doc2.pdf does not match Doc2_page_1.png and is dropped.
    const QJsonArray kept = Sequence::filterExternalLinks(links,
        { QStringLiteral("Doc_page_3.png"), QStringLiteral("Doc2_page_1.png"), QStringLiteral("a.png"),
            QStringLiteral("gone.png") },
        { QStringLiteral("S1") });
    QCOMPARE(kept.size(), 2);
    // The list passed in is shortened along with the returned array, so a caller sees its own list
    // changed.
    QCOMPARE(links.size(), 2);
    QCOMPARE(links.at(0).value(QStringLiteral("name")).toString(), QStringLiteral("Doc.PDF"));
    QCOMPARE(links.at(1).value(QStringLiteral("name")).toString(), QStringLiteral("a.png"));
    // S9 is unknown and is taken out of a link that is otherwise kept.
    QCOMPARE(kept.at(1).toObject().value(QStringLiteral("stepIds")).toArray(), QJsonArray { QStringLiteral("S1") });
}

void TestSequenceMedia::strictLoadStopsAtTheFirstFailure_data()
{
    QTest::addColumn<bool>("resolver");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("parameters");
    // Each row breaks one stage: no resolver at all, a resolver that does not know the address,
    // and a known share without the file. The parameters name what failed, the address or the
    // file; without a resolver there are none.
    QTest::newRow("no configuration") << false << "server/share" << SequencerErrors::MNT_002 << QStringList();
    QTest::newRow("share not mounted") << true << "elsewhere/share" << SequencerErrors::MNT_001
                                       << QStringList { "elsewhere/share" };
    QTest::newRow("file missing") << true << "server/share" << SequencerErrors::MED_001
                                  << QStringList { "missing.png" };
}

void TestSequenceMedia::strictLoadStopsAtTheFirstFailure()
{
    QFETCH(bool, resolver);
    QFETCH(QString, address);
    QFETCH(QString, code);
    QFETCH(QStringList, parameters);
    if (resolver)
        m_sequence->setShareResolver(shareAt(m_share));
    QVariantMap missing = link(QStringLiteral("missing.png"), QStringLiteral("S1"));
    missing.insert(QStringLiteral("adress"), address);
    // The order of the two links matters: the failing one is added first, the good one second.
    m_sequence->addExternalLink(missing);
    QImage(4, 3, QImage::Format_RGB32).save(m_share + QStringLiteral("/docs/later.png"));
    m_sequence->addExternalLink(link(QStringLiteral("later.png"), QStringLiteral("S1")));

    DErrorInfo error;
    QVERIFY(!m_sequence->loadExternalMediaFiles(error, false));
    QCOMPARE(error.code(), code);
    QCOMPARE(error.params(), parameters);
    // The second link could have been fetched in the rows with a resolver. Its absence shows that
    // loading ended at the first failure rather than going on.
    QVERIFY(!QFileInfo::exists(m_sequence->unpackedMediaDirectoryPath() + QStringLiteral("/later.png")));
}

void TestSequenceMedia::tolerantLoadMarksMissingPictures()
{
    m_sequence->setShareResolver(shareAt(m_share));
    // The copy unpacked from the archive stays, marked as not fetched.
    QImage(4, 3, QImage::Format_RGB32).save(m_sequence->unpackedMediaDirectoryPath() + QStringLiteral("/missing.png"));
    m_sequence->addExternalLink(link(QStringLiteral("missing.png"), QStringLiteral("S1")));
    QImage fetched(8, 6, QImage::Format_RGB32);
    fetched.fill(Qt::green);
    fetched.save(m_share + QStringLiteral("/docs/found.png"));
    m_sequence->addExternalLink(link(QStringLiteral("found.png"), QStringLiteral("S1")));
    QVariantMap noPath = link(QStringLiteral("skipped.png"), QStringLiteral("S1"));
    // A link without the "path" key must not make the tolerant run fail.
    noPath.remove(QStringLiteral("path"));
    m_sequence->addExternalLink(noPath);

    DErrorInfo error;
    // Tolerant loading returns true and still fills in the error, so a caller has to look at both.
    QVERIFY(m_sequence->loadExternalMediaFiles(error, true));
    QCOMPARE(error.code(), SequencerErrors::MED_001);
    const QString media = m_sequence->unpackedMediaDirectoryPath();
    // The mark is a text inside the picture file, so it travels with the file. The fetched picture
    // must not carry it.
    QCOMPARE(QImageReader(media + QStringLiteral("/missing.png")).text(QStringLiteral("nonAvailable")),
        QStringLiteral("nonAvailable"));
    QCOMPARE(QImage(media + QStringLiteral("/found.png")).size(), QSize(8, 6));
    QVERIFY(QImageReader(media + QStringLiteral("/found.png")).text(QStringLiteral("nonAvailable")).isEmpty());
}

void TestSequenceMedia::linksGoToTheirDirectories()
{
    m_sequence->setShareResolver(shareAt(m_share));
    QFile script(m_share + QStringLiteral("/docs/run.py"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("new");
    script.close();
    QFile old(m_sequence->unpackedScriptsDirectoryPath() + QStringLiteral("/run.py"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Longer than "new" on purpose: if the file were overwritten in place without truncation, "new
    // one" would remain and the comparison below would fail.
    old.write("old one");
    old.close();
    QVariantMap scriptLink = link(QStringLiteral("run.py"), QStringLiteral("S1"));
    // The "type" sends the file to the scripts folder instead of the media folder.
    scriptLink.insert(QStringLiteral("type"), QStringLiteral("scripts"));
    m_sequence->addExternalLink(scriptLink);

    DErrorInfo error;
    QVERIFY(m_sequence->loadExternalMediaFiles(error, false));
    QVERIFY(!error.isValid());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("new"));
}

void TestSequenceMedia::pdfLinksBecomePagePictures()
{
    m_sequence->setShareResolver(shareAt(m_share));
    twoPagePdf(m_share + QStringLiteral("/docs/Plan.pdf"));
    QVariantMap pdfLink = link(QStringLiteral("Plan.pdf"), QStringLiteral("S1"));
    pdfLink.insert(QStringLiteral("pageNumber"), 2);
    m_sequence->addExternalLink(pdfLink);

    DErrorInfo error;
    QVERIFY(m_sequence->loadExternalMediaFiles(error, false));
    // The stored name is the base name, "_page_", the page number and .png: Plan.pdf with page 2
    // gives Plan_page_2.png. Pages are counted from 1, as page 2 of two exists.
    const QString page = m_sequence->unpackedMediaDirectoryPath() + QStringLiteral("/Plan_page_2.png");
    QVERIFY(!QImage(page).isNull());

    // A page beyond the document is not rendered: strict loading stops there.
    QVERIFY(QFile::copy(m_share + QStringLiteral("/docs/Plan.pdf"), m_share + QStringLiteral("/docs/Short.pdf")));
    QVariantMap beyond = link(QStringLiteral("Short.pdf"), QStringLiteral("S1"));
    beyond.insert(QStringLiteral("pageNumber"), 3);
    m_sequence->addExternalLink(beyond);
    // The Plan.pdf link is still in the list and loads again without trouble. Page 3 of the
    // two-page Short.pdf then stops the run, and the parameters carry both the name and the page
    // as text.
    QVERIFY(!m_sequence->loadExternalMediaFiles(error, false));
    QCOMPARE(error.code(), SequencerErrors::MED_003);
    QCOMPARE(error.params(), (QStringList { "Short.pdf", "3" }));
}

void TestSequenceMedia::linkNamesThatAreNoPlainNamesTouchNothing()
{
    m_sequence->setShareResolver(shareAt(m_share));
    const QString victim = m_sequence->unpackedSequenceDirectoryPath() + QStringLiteral("/sequence.json");
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[]");
    file.close();
    // Bears the same file name inside the share, so fetching by the bare name would find something
    // to copy.
    QFile planted(m_share + QStringLiteral("/sequence.json"));
    QVERIFY(planted.open(QIODevice::WriteOnly));
    planted.write("planted");
    planted.close();
    QVariantMap climbing = link(QStringLiteral("../sequence.json"), QStringLiteral("S1"));
    climbing.insert(QStringLiteral("path"), QString());
    m_sequence->addExternalLink(climbing);

    DErrorInfo error;
    // The name is answered like a missing file when strict. The tolerant run goes on and returns
    // true, but sequence.json must keep its content in both cases.
    QVERIFY(!m_sequence->loadExternalMediaFiles(error, false));
    QCOMPARE(error.code(), SequencerErrors::MED_001);
    QVERIFY(m_sequence->loadExternalMediaFiles(error, true));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[]"));
    file.close();

    // A folder that climbs out of the share copies nothing from beyond it.
    m_sequence->deleteExternalLink(QStringLiteral("../sequence.json"), QStringLiteral("S1"));
    // Lies beside the share folder in m_temp: "docs/.." leads back to the share, the next ".." to
    // m_temp, and from there to beyond-share.
    const QString beyond = QFileInfo(m_share).dir().filePath(QStringLiteral("beyond-share"));
    QVERIFY(QDir().mkpath(beyond));
    QImage(4, 3, QImage::Format_RGB32).save(beyond + QStringLiteral("/secret.png"));
    QVariantMap outside = link(QStringLiteral("secret.png"), QStringLiteral("S1"));
    outside.insert(QStringLiteral("path"), QStringLiteral("docs/../../beyond-share/"));
    m_sequence->addExternalLink(outside);
    // Proves that the joined path does reach an existing picture, so the refusal below cannot come
    // from a mistyped path.
    QVERIFY(QFileInfo::exists(m_share + QStringLiteral("/docs/../../beyond-share/secret.png")));
    QVERIFY(!m_sequence->loadExternalMediaFiles(error, false));
    QCOMPARE(error.code(), SequencerErrors::MED_001);
    QCOMPARE(error.params(), QStringList { QStringLiteral("secret.png") });
    QVERIFY(!QFileInfo::exists(m_sequence->unpackedMediaDirectoryPath() + QStringLiteral("/secret.png")));
}

void TestSequenceMedia::labelPreviewIsSignalled()
{
    // The preview path belongs to LabelPrinter and not to one Sequence. A file left there would
    // make the empty result below fail.
    QFile::remove(LabelPrinter::previewFilePath());
    QCOMPARE(m_sequence->getPrintLabelSrc(), QString());
    QSignalSpy generated(m_sequence.get(), &Sequence::sigLabelPrinterGenerated);
    const QString label = QStringLiteral(R"({"width":40,"height":20,"dpi":100,"layers":[]})");
    m_sequence->printLabel(label, QStringLiteral("[]"), true);
    // The signal is counted without waiting, so it has to be emitted before printLabel() returns.
    QCOMPARE(generated.count(), 1);
    const QString src = generated.first().first().toString();
    // Signal and getPrintLabelSrc() both give a file URL, not a plain path, hence the
    // toLocalFile() before the picture is read.
    QCOMPARE(src, QUrl::fromLocalFile(LabelPrinter::previewFilePath()).toString());
    QVERIFY(!QImage(QUrl(src).toLocalFile()).isNull());
    QCOMPARE(m_sequence->getPrintLabelSrc(), src);
}

QTEST_MAIN(TestSequenceMedia)
#include "tst_sequence_media.moc"
