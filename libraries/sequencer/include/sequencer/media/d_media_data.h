#pragma once

#include <sequencer/media/d_gui_media.h>
#include <sequencer/media/d_media_constants.h>
#include <sequencer/media/d_media_panel.h>
#include <sequencer/sequencerlib_global.h>

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

class Sequence;

/*!
 * The media layout of one step: the display template that divides the
 * step's media zone into panels, its two separators, up to five panels
 * (three template slots, the action slot and the instructions slot), the
 * step's own media items, the media and instructions items of each action,
 * the action whose media are shown, and the step parameters that fill the
 * placeholders of instruction texts.
 *
 * From these it derives what is shown: displayedPanels() and
 * displayedMedia(), one item per shown panel, rebuilt by updateMediaModel()
 * after every template change, load, copy and change of the current action.
 *
 * Holders: the editor node (which writes it as the step's "mediaData"
 * object), the running step and the step plug-ins (which rebuild it from
 * their step map with setFromSequenceStepMap() and ask it for the
 * instructions text and the target picture), and the media editor (which
 * commits an edited copy with updateAllMedia()). An object is used only on
 * the thread of its holder.
 *
 * The panel vector never moves: every item keeps its address to find its
 * panel and to keep the instructions role unique.
 */
class SEQUENCERLIB_EXPORT DMediaData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(DGuiMedia *instructions READ getInstructionsMedia NOTIFY sigMediaChanged FINAL)
    Q_PROPERTY(DGuiMedia *targetMedia READ getTargetMedia NOTIFY sigMediaChanged FINAL)
    Q_PROPERTY(QString targetMediaSource READ getTargetMediaSource NOTIFY sigMediaChanged FINAL)
    Q_PROPERTY(QUrl targetMediaUrl READ getTargetMediaUrl NOTIFY sigMediaChanged FINAL)
    Q_PROPERTY(QString instructionsText READ instructionsText NOTIFY sigMediaChanged FINAL)
    Q_PROPERTY(bool hasMedia READ hasMedia NOTIFY sigMediaChanged FINAL)

public:
    using PanelList = DGuiMedia::PanelList;

    //! A Text item whose size is still a legacy percent, with its panel's share of the zone height.
    struct LegacyTextMedia
    {
        QSharedPointer<DGuiMedia> media;
        double heightRatio = 1.0;
    };

    explicit DMediaData(Sequence *sequence = nullptr, QObject *parent = nullptr);
    ~DMediaData() override;

    // Step-map reading.

    /*!
     * The media data of the step map \a stepMap: its current "mediaData",
     * an older "mediaData" without panels, or the oldest form with "media"
     * and "instructions" in the step itself, plus the media of its
     * "actions". Older forms get their panels and template generated. Null,
     * creating nothing, when the step has no media (or more than three
     * older ones). When \a parent is a DMediaData it is loaded and returned;
     * otherwise a new object of \a parent is made. The object is C++-owned.
     */
    static DMediaData *setFromSequenceStepMap(const QVariantMap &stepMap, Sequence *sequence, QObject *parent);
    //! Loads the node object \a stepObject into this object; a step without media leaves it as it was.
    void loadFromJson(const QJsonObject &stepObject);

    // The "mediaData" object.

    //! Stores the "mediaData" object into \a stepObject, replacing an earlier one.
    void setToSequenceStepObject(QJsonObject &stepObject) const;
    QJsonObject toJson() const;
    //! Reads a "mediaData" map; a map without "panels" is logged and gives template none.
    void loadFromMap(const QVariantMap &mediaData);

    // Layout and editing.

    //! Places a panel read from \a panelMap in the slot of its first role; \a panelName serves the log.
    void createPanel(const QVariantMap &panelMap, const QString &panelName);
    //! The last slot whose panel carries \a role; _CePdNbr when none.
    int getAvailablePanelWithRole(DMediaConstants::EnPanelRole role) const;
    //! Rebuilds displayedPanels() and displayedMedia().
    void updateMediaModel();
    //! Adds a step item; it receives the step parameters. Nothing is rebuilt.
    void linkMedia(QSharedPointer<DGuiMedia> media);

    //! Takes the "instructions" and "media" of an action's map; existing entries are kept.
    void addAction(const QString &actionId, const QVariantMap &actionMap);
    void removeAction(const QString &actionId);
    void duplicateAction(const QString &actionId, const QString &newActionId);
    QSharedPointer<DGuiMedia> getActionInstructions(const QString &actionId) const;
    QSharedPointer<DGuiMedia> getActionMedia(const QString &actionId) const;

    //! Copies \a other's panels, step items, template and separators (not its actions).
    void copyFrom(DMediaData *other);
    //! Commits the media editor's working copy: \a panels (five slots) and the items of \a mediaList.
    void updateAllMedia(PanelList panels, OLM_DGuiMedia *mediaList, int sepH, int sepV,
                        DMediaConstants::EnMediaDisplayTemplate displayTemplate);

    Q_INVOKABLE DGuiMedia *addDirectInstructions();
    Q_INVOKABLE DGuiMedia *addDirectTargetMedia();

    // Queries.

    //! The row in displayedMedia() of the item shown in the first shown panel with \a role; -1 when none.
    int getModelIndexWithRole(DMediaConstants::EnPanelRole role) const;
    QSharedPointer<DGuiMedia> getMediaWithRole(DMediaConstants::EnPanelRole role) const;
    //! The Text item shown in the instructions panel, else null.
    DGuiMedia *getInstructionsMedia() const;
    //! The picture or PDF page shown in the target panel, else null.
    DGuiMedia *getTargetMedia() const;
    QString getTargetMediaSource() const;
    /*!
     * The local-file URL of the target's file in the sequence's media
     * directory (the working directory without sequence); empty, with a
     * logged error, when the file is missing or lies outside that directory.
     */
    QUrl getTargetMediaUrl() const;
    /*!
     * The instructions text, its placeholders filled from \a parameters, or
     * from the stored step parameters when \a parameters is empty.
     */
    QString getInstructionsText(const QVariantMap &parameters = QVariantMap()) const;
    //! The panel count of \a displayTemplate, or of the step's own template for _CeMdtNbr.
    int getNumberOfTemplatedPanels(DMediaConstants::EnMediaDisplayTemplate displayTemplate) const;
    bool hasNewFormatTextMedia() const;
    QList<LegacyTextMedia> collectLegacyTextMedias() const;
    bool hasMedia() const;
    QString instructionsText() const;
    QVariantMap stepParameters() const;
    QString currentAction() const;

    // Read access for the media editor.
    const PanelList &panels() const;
    OLM_DMediaPanel *displayedPanels();
    OLM_DGuiMedia *displayedMedia();
    const QList<QSharedPointer<DGuiMedia>> &stepMedia() const;
    Sequence *sequence() const;
    DMediaConstants::EnMediaDisplayTemplate displayTemplate() const;
    int sepH() const;
    int sepV() const;

public slots:
    void updateTemplate(DMediaConstants::EnMediaDisplayTemplate displayTemplate, QVariant sepHPrm, QVariant sepVPrm);
    void updateCurrentAction(QString actionId);
    void updateCurrentAction();
    void setStepParameters(QVariantMap parameters);

signals:
    void sigMediaChanged();
    void sigStepParametersChanged(QVariantMap parameters);

private:
    //! Builds an action's item from \a value; a null result is logged as \a failure and \a actionId.
    QSharedPointer<DGuiMedia> actionItem(const QVariant &value, const char *failure, const QString &actionId);
    //! The item that \a panel shows: the current action's for its option roles, else the last
    //! step item of the first of its roles that has one.
    QSharedPointer<DGuiMedia> itemForSlot(const QSharedPointer<DMediaPanel> &panel) const;
    DGuiMedia *addDirectMedia(DMediaConstants::EnPanelRole role, DMediaConstants::EnMediaType type);
    //! The shown item for \a role when its type is one of \a types.
    QSharedPointer<DGuiMedia> shownMediaOfTypes(DMediaConstants::EnPanelRole role,
                                                std::initializer_list<DMediaConstants::EnMediaType> types) const;

    DMediaConstants::EnMediaDisplayTemplate m_displayTemplate = DMediaConstants::CeMdtNone;
    int m_sepH = DMediaConstants::C_sepUnavailable;
    int m_sepV = DMediaConstants::C_sepUnavailable;
    QList<QSharedPointer<DGuiMedia>> m_stepMedia;
    QMap<QString, QSharedPointer<DGuiMedia>> m_actionsMedia;
    QMap<QString, QSharedPointer<DGuiMedia>> m_actionsInstructions;
    QString m_currentAction;
    PanelList m_panels;
    OLM_DMediaPanel m_displayedPanels;
    OLM_DGuiMedia m_displayedMedia;
    QPointer<Sequence> m_sequence;
    QVariantMap m_stepParameters;
};
