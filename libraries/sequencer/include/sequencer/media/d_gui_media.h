#pragma once

#include <sequencer/media/d_media_constants.h>
#include <sequencer/media/d_media_panel.h>
#include <sequencer/sequencerlib_global.h>

#include <utilities/models/q_object_list_model.h>

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QVector>

class Sequence;

/*!
 * One media item of a step or of an action: an instruction text, a
 * picture, a video or a PDF page, shown in one display panel of the step's
 * media layout.
 *
 * The item resolves its file name against the media directory of the
 * sequence it belongs to, fills the step parameters into the {{name}}
 * placeholders of its text, tells whether an external picture was
 * unreachable when the sequence was opened, and converts text sizes of the
 * older percent format into pixel sizes.
 *
 * Its type follows its panel: an item bound to a panel with the
 * instructions role is a Text item, an item without panel is Empty.
 * The factories (fromMap(), clone(), createFromOther()) mark every item
 * as owned by C++, so that QML never deletes one that a QSharedPointer
 * still holds.
 */
class SEQUENCERLIB_EXPORT DGuiMedia : public QObject
{
    Q_OBJECT
    Q_PROPERTY(DMediaConstants::EnMediaType type READ type WRITE setType NOTIFY sigMediaChanged)
    Q_PROPERTY(QString typeString READ getTypeString WRITE setTypeString NOTIFY sigMediaChanged)
    Q_PROPERTY(QString text READ getText WRITE setText NOTIFY sigMediaChanged)
    Q_PROPERTY(int textSize READ textSize WRITE setTextSize NOTIFY sigMediaChanged)
    Q_PROPERTY(bool darkMode READ darkMode WRITE setDarkMode NOTIFY sigMediaChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sigMediaChanged)
    Q_PROPERTY(QUrl srcUrl READ getSourceUrl NOTIFY sigMediaChanged)
    Q_PROPERTY(QString segment READ segment WRITE setSegment NOTIFY sigMediaChanged)
    Q_PROPERTY(bool loopPlay READ loopPlay WRITE setLoopPlay NOTIFY sigMediaChanged)
    Q_PROPERTY(QRect frame READ frame NOTIFY sigMediaChanged)
    Q_PROPERTY(DMediaPanel *panel READ panelObject NOTIFY sigPanelChanged)
    Q_PROPERTY(int opacity READ opacity WRITE setOpacity NOTIFY sigPanelChanged)
    Q_PROPERTY(int x READ x WRITE setX NOTIFY sigPanelChanged)
    Q_PROPERTY(int y READ y WRITE setY NOTIFY sigPanelChanged)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY sigPanelChanged)
    Q_PROPERTY(int height READ height WRITE setHeight NOTIFY sigPanelChanged)
    Q_PROPERTY(bool isExternalMedia READ isExternalMedia WRITE setIsExternalMedia NOTIFY sigMediaChanged)
    Q_PROPERTY(bool isNonAvailableExternalMedia READ isNonAvailableExternalMedia
                   NOTIFY sigExternalMediaStatusChanged)
    Q_PROPERTY(bool isLegacyTextSize READ isLegacyTextSize NOTIFY sigLegacyTextSizeChanged)

public:
    using PanelList = QVector<QSharedPointer<DMediaPanel>>;

    //! An item of \a sequence read from \a map (updateFromMap()) when the map is not empty.
    explicit DGuiMedia(const QVariantMap &map = QVariantMap(), Sequence *sequence = nullptr,
                       QObject *parent = nullptr);
    //! A copy of \a other (copyFrom()) in \a other's sequence.
    explicit DGuiMedia(DGuiMedia *other, QObject *parent = nullptr);
    ~DGuiMedia() override;

    /*!
     * A new C++-owned item read from \a map and bound to the first panel of
     * \a panels that carries its role. Null for an empty map, and for a map
     * without "type", which is logged.
     */
    static QSharedPointer<DGuiMedia> fromMap(const QVariantMap &map, PanelList *panels, Sequence *sequence);
    static QSharedPointer<DGuiMedia> createFromOther(QSharedPointer<DGuiMedia> other);
    QSharedPointer<DGuiMedia> clone();

    /*!
     * Takes the content of \a other: source, text, text size, dark mode,
     * type, segment, loop flag, role, external and legacy flags, and the
     * same shared panel (without following it). Not taken: the panel list,
     * the sequence, the step parameters, the object name.
     */
    void copyFrom(const DGuiMedia &other);
    void copyFrom(QSharedPointer<DGuiMedia> other);
    DGuiMedia &operator=(const DGuiMedia &other);

    //! Reads the current map form, or the older form ("instructions", "media") of a map without "type".
    void updateFromMap(const QVariantMap &map);
    //! The sequence-file form: only the keys that the item's type uses.
    QJsonObject toJson() const;
    //! Every key, the role as its number.
    QVariantMap toMap() const;

    DMediaConstants::EnMediaType type() const;
    void setType(DMediaConstants::EnMediaType type);
    QString getTypeString() const;
    void setTypeString(const QString &tag);

    //! The text with the step parameters filled into its placeholders.
    QString getText() const;
    //! The text as stored, placeholders included.
    QString rawText() const;
    void setText(const QString &text);
    int textSize() const;
    //! Stores a pixel size: the size is no longer legacy afterwards.
    void setTextSize(int size);
    bool darkMode() const;
    void setDarkMode(bool darkMode);
    QString source() const;
    void setSource(const QString &source);
    /*!
     * The local-file URL of the source in the sequence's media directory
     * (in the process's working directory for an item without sequence).
     * Empty, with a logged error, when no file is there or when the source
     * leads outside that directory ("../", an absolute path, a link out).
     */
    QUrl getSourceUrl() const;
    QString segment() const;
    void setSegment(const QString &segment);
    bool loopPlay() const;
    void setLoopPlay(bool loopPlay);
    bool isExternalMedia() const;
    void setIsExternalMedia(bool external);
    bool isNonAvailableExternalMedia() const;
    bool isLegacyTextSize() const;
    DMediaConstants::EnPanelRole role() const;
    QVariantMap stepParameters() const;

    QSharedPointer<DMediaPanel> panel() const;
    DMediaPanel *panelObject() const;
    //! Binds the item to \a panel and follows its changes; the type follows the panel's roles.
    void setPanel(QSharedPointer<DMediaPanel> panel);
    //! Keeps \a panels (not owned) and binds the first panel that has any bit of the item's role.
    void setPanelsModel(PanelList *panels);
    //! The panel list given to setPanelsModel(), or null.
    PanelList *panelsModel() const;
    //! Drops the panel without signal or type change.
    void resetPanel();

    //! The panel's frame; x 0, y 0, width 0, height 0 without panel.
    QRect frame() const;
    int opacity() const;
    int x() const;
    int y() const;
    int width() const;
    int height() const;
    // Forwarded to the panel; nothing without one.
    void setOpacity(int opacity);
    void setX(int x);
    void setY(int y);
    void setWidth(int width);
    void setHeight(int height);
    void setFrame(const QRectF &frame);

    //! The legacy percent of the panel's pixel height that the pixel size \a pixelSize corresponds to.
    int legacyPercentForPixelSize(int pixelSize) const;

    Q_INVOKABLE void checkExternalMediaStatus();
    Q_INVOKABLE bool isValidMedia() const;
    Q_INVOKABLE bool isEmpty() const;
    Q_INVOKABLE bool isTextOnly() const;
    Q_INVOKABLE bool hasText() const;
    //! Turns a legacy size into a pixel size for a panel \a panelHeightPx pixels high.
    Q_INVOKABLE bool convertLegacyTextSize(int panelHeightPx);

public slots:
    void updateMedia(QVariantMap properties);
    void setStepParameters(QVariantMap parameters);

signals:
    void sigMediaChanged();
    void sigPanelChanged();
    void sigExternalMediaStatusChanged();
    void sigLegacyTextSizeChanged();

private slots:
    void sltPanelChanged();

private:
    void readOlderForm(const QVariantMap &map);
    //! The type named by \a value read as a number or as a tag; _CeMtNbr when it names none.
    static DMediaConstants::EnMediaType typeOfValue(const QVariant &value);
    //! The "size" written for the current text size.
    int legacySizeToWrite() const;
    QString mediaDirectory() const;

    QString m_source;
    QString m_text;
    int m_textSize = DMediaConstants::C_defTextSize;
    bool m_darkMode = false;
    DMediaConstants::EnMediaType m_type = DMediaConstants::CeMtEmpty;
    QString m_segment;
    bool m_loopPlay = false;
    bool m_typeChangeInProgress = false;
    bool m_isExternalMedia = false;
    bool m_isNonAvailableExternalMedia = false;
    bool m_isLegacyTextSize = false;
    QSharedPointer<DMediaPanel> m_panel;
    PanelList *m_panelsModel = nullptr;
    DMediaConstants::EnPanelRole m_role = DMediaConstants::CePrUndefined;
    QPointer<Sequence> m_sequence;
    QVariantMap m_stepParameters;
};

class SEQUENCERLIB_EXPORT OLM_DGuiMedia : public __qobjectsqmllist::QObjectListModelBase<DGuiMedia>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
