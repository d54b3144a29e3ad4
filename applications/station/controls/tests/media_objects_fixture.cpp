/*
 * Builds real media objects on top of a real sequence, so that views can be tested without running
 * anything. The constructor opens a project below the temporary folder; the picture and import
 * methods fill its media folder, and the create methods build items and nodes that refer to that
 * sequence. What is created is kept in the fixture's lists until the destructor, so the raw
 * pointers handed to QML stay valid for the fixture's life.
 */
#include <station/controls/tests/media_objects_fixture.h>

#include <sequencer/media/d_gui_media.h>
#include <sequencer/media/d_media_data.h>
#include <sequencer/media/d_media_panel.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/sequence.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlEngine>
#include <QStandardPaths>

namespace StationQmlTest {

MediaObjectsFixture::MediaObjectsFixture(QObject *parent)
    : QObject(parent)
    , m_sequence(std::make_unique<Sequence>())
{
    m_sequence->newProject(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
}

MediaObjectsFixture::~MediaObjectsFixture()
{
    // Nodes, media and panels go while the sequence they were made with still exists; m_sequence
    // itself is destroyed after this body.
    qDeleteAll(m_nodes);
    m_media.clear();
    m_panels.clear();
    // An empty path must not reach QDir, which would take it for the current directory and remove
    // that.
    const QString workingDirectory = m_sequence->unpackedSequenceDirectoryPath();
    if (!workingDirectory.isEmpty())
        QDir(workingDirectory).removeRecursively();
}

QString MediaObjectsFixture::writePicture(const QString &fileName, int width, int height, const QColor &colour,
                                          bool markedUnavailable)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    if (markedUnavailable)
        picture.setText(QStringLiteral("nonAvailable"), QStringLiteral("1"));
    const QString path = QDir(m_sequence->unpackedMediaDirectoryPath()).filePath(fileName);
    return picture.save(path) ? fileName : QString();
}

QString MediaObjectsFixture::importFile(const QString &path, const QString &fileName)
{
    const QString target = QDir(m_sequence->unpackedMediaDirectoryPath()).filePath(fileName);
    // QFile::copy() refuses to overwrite, so a file left by an earlier call is removed first.
    QFile::remove(target);
    return QFile::copy(path, target) ? fileName : QString();
}

QObject *MediaObjectsFixture::createMedia(const QVariantMap &media, const QVariantMap &panel)
{
    auto item = QSharedPointer<DGuiMedia>::create(media, m_sequence.get());
    // Without this, QML could take an object without a parent returned from an invokable for its
    // own and collect it while m_media still holds it.
    QQmlEngine::setObjectOwnership(item.get(), QQmlEngine::CppOwnership);
    if (!panel.isEmpty()) {
        const QSharedPointer<DMediaPanel> shared = DMediaPanel::createFromMap(panel);
        if (!shared)
            return nullptr;
        m_panels.append(shared);
        item->setPanel(shared);
    }
    m_media.append(item);
    return item.get();
}

QObject *MediaObjectsFixture::createNode(const QVariantMap &mediaData)
{
    // The id follows the count of nodes made so far: S1, then S2.
    auto *node = new NodeInfo(QStringLiteral("S%1").arg(m_nodes.size() + 1), QStringLiteral("testStep"),
                              QStringLiteral("Step"), m_sequence.get());
    QQmlEngine::setObjectOwnership(node, QQmlEngine::CppOwnership);
    // An empty map is a step without media.
    if (!mediaData.isEmpty())
        node->getMediaData()->loadFromMap(mediaData);
    m_nodes.append(node);
    return node;
}

} // namespace StationQmlTest
