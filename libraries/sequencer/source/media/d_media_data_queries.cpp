// What is asked of a step's media data while the step is shown or edited.

#include <sequencer/media/d_media_data.h>

#include "d_media_file.h"
#include <sequencer/model/sequence.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>

#include <algorithm>

// Panels are tried in display order, and one that has the role but shows no medium is passed over
// for the next one with the role. The result is a row of the displayed media, not a panel number:
// with panels A and B both in the role and only B's medium shown, at row 0, the result is 0. It is
// -1 when no panel with the role shows anything.
int DMediaData::getModelIndexWithRole(DMediaConstants::EnPanelRole role) const
{
    const QList<QSharedPointer<DGuiMedia>> &shown = m_displayedMedia.m_items;
    for (const QSharedPointer<DMediaPanel> &panel : m_displayedPanels.m_items) {
        if (!panel->hasRole(role))
            continue;
        for (int row = 0; row < shown.size(); ++row) {
            if (shown.at(row)->panel() == panel)
                return row;
        }
    }
    return -1;
}

QSharedPointer<DGuiMedia> DMediaData::getMediaWithRole(DMediaConstants::EnPanelRole role) const
{
    const int row = getModelIndexWithRole(role);
    return row < 0 ? QSharedPointer<DGuiMedia>() : m_displayedMedia.m_items.at(row);
}

// Only the medium picked by getMediaWithRole() is tested: when its type is not among the given
// ones the result is null, and no further panel with the same role is tried.
QSharedPointer<DGuiMedia> DMediaData::shownMediaOfTypes(DMediaConstants::EnPanelRole role,
                                                        std::initializer_list<DMediaConstants::EnMediaType> types) const
{
    const QSharedPointer<DGuiMedia> media = getMediaWithRole(role);
    if (media && std::find(types.begin(), types.end(), media->type()) != types.end())
        return media;
    return QSharedPointer<DGuiMedia>();
}

// The raw pointer does not keep the medium alive; the shared pointers in the displayed media do,
// so it must not be kept across a change of the media.
DGuiMedia *DMediaData::getInstructionsMedia() const
{
    return shownMediaOfTypes(DMediaConstants::CePrInstructions, { DMediaConstants::CeMtText }).data();
}

// A video is no target: the operator works on a picture or a PDF page.
DGuiMedia *DMediaData::getTargetMedia() const
{
    return shownMediaOfTypes(DMediaConstants::CePrTarget, { DMediaConstants::CeMtImage, DMediaConstants::CeMtPdfDoc })
        .data();
}

QString DMediaData::getTargetMediaSource() const
{
    const DGuiMedia *target = getTargetMedia();
    return target ? target->source() : QString();
}

// An empty URL without a log entry means that there is no target or that it has no source. A
// source for which DMediaFile::urlOf() finds no acceptable file is logged too.
QUrl DMediaData::getTargetMediaUrl() const
{
    const QString source = getTargetMediaSource();
    if (source.isEmpty())
        return QUrl();
    const QUrl url = DMediaFile::urlOf(DMediaFile::directoryOf(m_sequence), source);
    if (url.isEmpty())
        D_LOG(critical) << "ERROR: Failure to find media file :" << source;
    return url;
}

QString DMediaData::getInstructionsText(const QVariantMap &parameters) const
{
    const DGuiMedia *instructions = getInstructionsMedia();
    if (!instructions)
        return QString();
    // An empty map stands for the step's own parameters, so passing one does not switch them off.
    return replaceTagsInText(instructions->getText(), parameters.isEmpty() ? m_stepParameters : parameters);
}

QString DMediaData::instructionsText() const
{
    return getInstructionsText();
}

void DMediaData::updateCurrentAction(QString actionId)
{
    // The identifier is stored before the model is updated, so that currentAction() already gives
    // the new one during the update. Setting the same identifier again also updates the model.
    m_currentAction = actionId;
    updateMediaModel();
}

void DMediaData::updateCurrentAction()
{
    updateCurrentAction(QString());
}

void DMediaData::setStepParameters(QVariantMap parameters)
{
    // Equal parameters return early, so the signal tells of a real change and a receiver that sets
    // the same map again starts no loop.
    if (parameters == m_stepParameters)
        return;
    m_stepParameters = parameters;
    emit sigStepParametersChanged(m_stepParameters);
}

QVariantMap DMediaData::stepParameters() const
{
    return m_stepParameters;
}

QString DMediaData::currentAction() const
{
    return m_currentAction;
}

int DMediaData::getNumberOfTemplatedPanels(DMediaConstants::EnMediaDisplayTemplate displayTemplate) const
{
    // _CeMdtNbr is no template here but asks for the one currently in use.
    return DMediaConstants::getNbrOfPanelsOfTemplate(
        displayTemplate == DMediaConstants::_CeMdtNbr ? m_displayTemplate : displayTemplate);
}

bool DMediaData::hasMedia() const
{
    return m_displayTemplate != DMediaConstants::CeMdtNone;
}

namespace {

// Every Text item of a step: its own media, then its actions' media and instructions by identifier.
template<class Visit>
void forEachTextItem(const QList<QSharedPointer<DGuiMedia>> &stepMedia,
                     const QMap<QString, QSharedPointer<DGuiMedia>> &actionsMedia,
                     const QMap<QString, QSharedPointer<DGuiMedia>> &actionsInstructions, Visit visit)
{
    const auto visitText = [&visit](const QSharedPointer<DGuiMedia> &media) {
        if (media && media->isTextOnly())
            visit(media);
    };
    std::for_each(stepMedia.cbegin(), stepMedia.cend(), visitText);
    std::for_each(actionsMedia.cbegin(), actionsMedia.cend(), visitText);
    std::for_each(actionsInstructions.cbegin(), actionsInstructions.cend(), visitText);
}

} // namespace

bool DMediaData::hasNewFormatTextMedia() const
{
    bool found = false;
    forEachTextItem(m_stepMedia, m_actionsMedia, m_actionsInstructions,
                    [&found](const QSharedPointer<DGuiMedia> &media) { found = found || !media->isLegacyTextSize(); });
    return found;
}

QList<DMediaData::LegacyTextMedia> DMediaData::collectLegacyTextMedias() const
{
    QList<LegacyTextMedia> legacy;
    forEachTextItem(m_stepMedia, m_actionsMedia, m_actionsInstructions, [&legacy](const QSharedPointer<DGuiMedia> &media) {
        if (!media->isLegacyTextSize())
            return;
        const QSharedPointer<DMediaPanel> panel = media->panel();
        // Without a panel, or with one less than 1 high, the ratio is a neutral 1.0, so it never
        // becomes zero or negative through an unset height.
        const double ratio = panel && panel->height() >= 1 ? panel->height() / DMediaConstants::C_propFactor : 1.0;
        legacy.append(LegacyTextMedia { media, ratio });
    });
    return legacy;
}
