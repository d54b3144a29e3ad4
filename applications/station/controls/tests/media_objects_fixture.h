#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

class DGuiMedia;
class DMediaPanel;
class NodeInfo;
class Sequence;

namespace StationQmlTest {

/*!
 * Makes the media of a step for the media views' tests ("mediaObjects"):
 * a real sequence with its working folder, whose media folder holds the
 * pictures and documents the tests put there, and the media items, panels
 * and step nodes read from the maps a sequence file holds. Nothing runs.
 */
class MediaObjectsFixture : public QObject
{
    Q_OBJECT

public:
    explicit MediaObjectsFixture(QObject *parent = nullptr);
    ~MediaObjectsFixture() override;

    /*!
     * Writes a \a width by \a height picture filled with \a colour into the
     * media folder; its name, empty on failure. A picture \a markedUnavailable
     * carries the mark of an external picture that could not be reached.
     */
    Q_INVOKABLE QString writePicture(const QString &fileName, int width, int height,
                                     const QColor &colour = QColor(Qt::darkCyan), bool markedUnavailable = false);
    //! Copies the file \a path into the media folder as \a fileName; the name, empty on failure.
    Q_INVOKABLE QString importFile(const QString &path, const QString &fileName);
    /*!
     * A media item of the sequence read from \a media ("type", "text",
     * "source", "segment", …), bound to a panel read from \a panel ("x",
     * "y", "width", "height", "opacity", "roles", "floating") when one is
     * given. Owned by the fixture.
     */
    Q_INVOKABLE QObject *createMedia(const QVariantMap &media, const QVariantMap &panel = QVariantMap());
    //! A step node of the sequence whose media data is \a mediaData ("template", "panels", "stepMedia"…).
    Q_INVOKABLE QObject *createNode(const QVariantMap &mediaData);

private:
    std::unique_ptr<Sequence> m_sequence;
    QList<QSharedPointer<DGuiMedia>> m_media;
    QList<QSharedPointer<DMediaPanel>> m_panels;
    QList<NodeInfo *> m_nodes;
};

} // namespace StationQmlTest
