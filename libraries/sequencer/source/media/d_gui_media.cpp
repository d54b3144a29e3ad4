/*
 * Represents one text, image, video or PDF of a sequence, read from a variant map in its current
 * or older form and written back as JSON or as a map. The type drives the rest: it decides which
 * fields reach the JSON, what counts as valid and whether the panel carries the instructions role.
 * Medium and panel act on each other: setType() changes the panel's roles, a panel change can call
 * setType(), and m_typeChangeInProgress breaks that loop. The text size is in pixels or, while
 * m_isLegacyTextSize is set, a percentage of the panel height, so number and flag must change
 * together.
 */
#include <sequencer/media/d_gui_media.h>
#include "d_media_keys.h"

#include "d_media_file.h"
#include <sequencer/model/sequence.h>

#include <utilities/tools/d_utilities_conversions.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>

#include <QImage>
#include <QImageReader>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace {

using namespace DMediaKeys;

const QString c_nonAvailableKey = QStringLiteral("nonAvailable");

QSharedPointer<DGuiMedia> cppOwned(DGuiMedia *media)
{
    // The QML engine may take ownership of a parentless object that an invokable method returns,
    // and delete it while a shared pointer still holds it. Explicit C++ ownership prevents that
    // double deletion.
    QQmlEngine::setObjectOwnership(media, QQmlEngine::CppOwnership);
    return QSharedPointer<DGuiMedia>(media);
}

// The types whose content is a file: for these alone toJson() writes the source, the external flag
// and the segment.
bool hasFile(DMediaConstants::EnMediaType type)
{
    return type == DMediaConstants::CeMtImage || type == DMediaConstants::CeMtVideo
        || type == DMediaConstants::CeMtPdfDoc;
}

} // namespace

DGuiMedia::DGuiMedia(const QVariantMap &map, Sequence *sequence, QObject *parent)
    : QObject(parent)
    , m_sequence(sequence)
{
    if (!map.isEmpty())
        updateFromMap(map);
}

// Delegates with an empty map so that nothing is parsed, then copies the fields. A null source
// gives a medium with default values, so createFromOther() never returns null.
DGuiMedia::DGuiMedia(DGuiMedia *other, QObject *parent)
    : DGuiMedia(QVariantMap(), other ? other->m_sequence.data() : nullptr, parent)
{
    if (other)
        copyFrom(*other);
}

DGuiMedia::~DGuiMedia() = default;

// Returns null for an empty map silently, and for a map without a type after logging it. The older
// form has no type at its top level, so it is refused here although updateFromMap() reads it.
QSharedPointer<DGuiMedia> DGuiMedia::fromMap(const QVariantMap &map, PanelList *panels, Sequence *sequence)
{
    if (map.isEmpty())
        return QSharedPointer<DGuiMedia>();
    if (!map.contains(c_keyType)) {
        D_STATIC_LOG(critical) << "ERROR: Unconsistant media data :" << convVariantMapToString(map);
        return QSharedPointer<DGuiMedia>();
    }
    QSharedPointer<DGuiMedia> media = cppOwned(new DGuiMedia(map, sequence));
    // Must follow the reading of the map, because the panel is chosen by the role found there.
    media->setPanelsModel(panels);
    return media;
}

QSharedPointer<DGuiMedia> DGuiMedia::createFromOther(QSharedPointer<DGuiMedia> other)
{
    return cppOwned(new DGuiMedia(other.data()));
}

QSharedPointer<DGuiMedia> DGuiMedia::clone()
{
    return cppOwned(new DGuiMedia(this));
}

// The panel is shared, not duplicated: moving it through one medium moves it for both. The
// sequence, the step parameters, the panels model and the availability flag of the target stay as
// they were.
void DGuiMedia::copyFrom(const DGuiMedia &other)
{
    m_source = other.m_source;
    m_text = other.m_text;
    m_textSize = other.m_textSize;
    m_darkMode = other.m_darkMode;
    m_type = other.m_type;
    m_segment = other.m_segment;
    m_loopPlay = other.m_loopPlay;
    m_panel = other.m_panel;
    m_role = other.m_role;
    m_isExternalMedia = other.m_isExternalMedia;
    m_isLegacyTextSize = other.m_isLegacyTextSize;
    emit sigMediaChanged();
    emit sigLegacyTextSizeChanged();
}

void DGuiMedia::copyFrom(QSharedPointer<DGuiMedia> other)
{
    if (other)
        copyFrom(*other);
}

// Needs no test for self-assignment, as each field is just assigned to itself; the signals still
// go out.
DGuiMedia &DGuiMedia::operator=(const DGuiMedia &other)
{
    copyFrom(other);
    return *this;
}

// Accepts an enum number or a tag. A number held as text counts too, since QVariant::toInt()
// converts it; one outside the range goes on to the tag lookup. _CeMtNbr stands for "not
// recognised".
DMediaConstants::EnMediaType DGuiMedia::typeOfValue(const QVariant &value)
{
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    if (isNumber && number >= DMediaConstants::CeMtEmpty && number <= DMediaConstants::CeMtPdfDoc)
        return DMediaConstants::EnMediaType(number);
    return DMediaConstants::getTypeFromTag(value.toString(), DMediaConstants::_CeMtNbr);
}

// Applies the keys that are present and keeps the other fields, so a partial map is enough.
// Unknown keys are passed over without a log line.
void DGuiMedia::updateMedia(QVariantMap properties)
{
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QString &key = it.key();
        if (key == c_keyType) {
            const DMediaConstants::EnMediaType type = typeOfValue(it.value());
            // Assigned directly and not through setType(), which would clear the text and source
            // and change the panel's roles. The map is walked in key order, so fields read before
            // the type would be lost.
            if (type != DMediaConstants::_CeMtNbr)
                m_type = type;
        } else if (key == c_keySource) {
            m_source = it.value().toString();
        } else if (key == c_keyText) {
            m_text = it.value().toString();
        } else if (key == c_keySegment) {
            m_segment = it.value().toString();
        } else if (key == c_keyDark) {
            m_darkMode = it.value().toBool();
        } else if (key == c_keyRepeat) {
            m_loopPlay = it.value().toBool();
        } else if (key == c_keyExternalMedia) {
            m_isExternalMedia = it.value().toBool();
        } else if (key == c_keyRole) {
            m_role = DMediaConstants::stringToRole(it.value().toString());
        } else if (key == c_keyId) {
            // The id is kept only as the object name: id 7 gives "Media7".
            setObjectName(QStringLiteral("Media") + it.value().toString());
        }
    }
    // Handled outside the loop so that pixels win over the percentage whatever the key order.
    // toJson() writes both for a pixel size: with 45 pixels and 5 percent, 45 is kept and the flag
    // is cleared.
    if (properties.contains(c_keyTextSizePx)) {
        m_textSize = properties.value(c_keyTextSizePx).toInt();
        m_isLegacyTextSize = false;
    } else if (properties.contains(c_keySize)) {
        m_textSize = properties.value(c_keySize).toInt();
        m_isLegacyTextSize = true;
    }
    emit sigMediaChanged();
    emit sigLegacyTextSizeChanged();
}

void DGuiMedia::updateFromMap(const QVariantMap &map)
{
    // The type key at the top level is what tells the current form from the older one.
    if (map.contains(c_keyType))
        updateMedia(map);
    else
        readOlderForm(map);
    // readOlderForm() emits nothing itself, so listeners learn of its changes from this signal.
    emit sigMediaChanged();
}

// The older form has the instructions at the top level and the file in a nested media section. The
// section is read second, so its type replaces the text type when both are present, while m_text
// keeps the instructions.
void DGuiMedia::readOlderForm(const QVariantMap &map)
{
    if (map.contains(c_keyInstructions)) {
        m_text = map.value(c_keyInstructions).toString();
        // Empty instructions clear the text but leave the type alone.
        if (!m_text.isEmpty())
            m_type = DMediaConstants::CeMtText;
    }
    if (!map.contains(c_keyMedia))
        return;
    const QVariant media = map.value(c_keyMedia);
    // An empty string in place of the section means no medium and is accepted silently; other
    // non-map values with a text form are logged.
    if (!media.canConvert<QVariantMap>()) {
        if (!media.toString().isEmpty())
            D_LOG(critical) << "ERROR: Bad format for media section" << media;
        return;
    }
    const QVariantMap mediaMap = media.toMap();
    for (auto it = mediaMap.cbegin(); it != mediaMap.cend(); ++it) {
        const QString &key = it.key();
        if (key == c_keyType) {
            // Only tags are understood here; typeOfValue() also takes numbers.
            const DMediaConstants::EnMediaType type =
                DMediaConstants::getTypeFromTag(it.value().toString(), DMediaConstants::_CeMtNbr);
            if (type != DMediaConstants::_CeMtNbr)
                m_type = type;
        } else if (key == c_keySource) {
            m_source = it.value().toString();
        } else if (key == c_keySegment) {
            m_segment = it.value().toString();
        } else if (key == c_keyRepeat) {
            m_loopPlay = it.value().toBool();
        } else if (key == c_keyExternalMedia) {
            m_isExternalMedia = it.value().toBool();
        } else {
            D_LOG(critical) << "WARNING: Unmanaged key in media section :" << key << ", value =" << it.value();
        }
    }
}

// A percentage goes back exactly as it was read, while a pixel size is converted, so c_keySize
// holds a percentage in both cases.
int DGuiMedia::legacySizeToWrite() const
{
    return m_isLegacyTextSize ? m_textSize : legacyPercentForPixelSize(m_textSize);
}

// An empty medium writes its type and nothing else. The text is trimmed in the output only; m_text
// keeps its blanks.
QJsonObject DGuiMedia::toJson() const
{
    QJsonObject json;
    json.insert(c_keyType, getTypeString());
    if (m_type == DMediaConstants::CeMtEmpty || m_type == DMediaConstants::_CeMtNbr)
        return json;
    if (m_type == DMediaConstants::CeMtText) {
        json.insert(c_keyText, m_text.trimmed());
        // Leaving this key out is what marks the size as a percentage: updateMedia() sets the
        // legacy flag again when it finds c_keySize alone.
        if (!m_isLegacyTextSize)
            json.insert(c_keyTextSizePx, m_textSize);
        json.insert(c_keySize, legacySizeToWrite());
        json.insert(c_keyDark, m_darkMode);
    }
    if (m_type == DMediaConstants::CeMtVideo)
        json.insert(c_keyRepeat, m_loopPlay);
    if (hasFile(m_type)) {
        json.insert(c_keySource, m_source);
        json.insert(c_keyExternalMedia, m_isExternalMedia);
        if (!m_segment.isEmpty())
            json.insert(c_keySegment, m_segment);
    }
    json.insert(c_keyRole, DMediaConstants::roleToString(m_role));
    return json;
}

// Unlike toJson(), writes the fields of every type, so a video's map also has a text entry.
QVariantMap DGuiMedia::toMap() const
{
    QVariantMap map {
        { c_keyType, getTypeString() },       { c_keyText, m_text.trimmed() },
        { c_keySize, legacySizeToWrite() },   { c_keyDark, m_darkMode },
        { c_keyRepeat, m_loopPlay },          { c_keySource, m_source },
        { c_keyExternalMedia, m_isExternalMedia }, { c_keySegment, m_segment },
        { c_keyRole, int(m_role) },
    };
    if (!m_isLegacyTextSize)
        map.insert(c_keyTextSizePx, m_textSize);
    return map;
}

DMediaConstants::EnMediaType DGuiMedia::type() const
{
    return m_type;
}

void DGuiMedia::setType(DMediaConstants::EnMediaType type)
{
    if (type == m_type)
        return;
    // Raised before the panel's roles are touched: if the panel signals the change,
    // sltPanelChanged() returns at once and does not call back into this method.
    m_typeChangeInProgress = true;
    // The content belongs to the type being left. Coming from the empty type nothing is cleared,
    // so a source set before the type survives.
    if (m_type != DMediaConstants::CeMtEmpty) {
        m_text.clear();
        m_source.clear();
        m_segment.clear();
        m_loopPlay = false;
        m_isExternalMedia = false;
    }
    m_type = type;

    if (m_panel) {
        // A panel whose medium is not a text gives up the instructions role, which frees it for
        // another panel.
        if (type != DMediaConstants::CeMtText) {
            m_panel->setRole(DMediaConstants::CePrInstructions, false);
        } else if (m_panelsModel && !m_panel->hasRole(DMediaConstants::CePrInstructions)) {
            // One panel only shows the instructions: give the role only when no panel has it yet.
            const bool taken = std::any_of(m_panelsModel->cbegin(), m_panelsModel->cend(),
                                           [](const QSharedPointer<DMediaPanel> &panel) {
                                               return panel && panel->hasRole(DMediaConstants::CePrInstructions);
                                           });
            if (!taken)
                m_panel->setRole(DMediaConstants::CePrInstructions, true);
        }
    }
    // Sent while the flag is still raised, so a directly connected listener that calls
    // checkExternalMediaStatus() makes it return without reading the file.
    emit sigMediaChanged();
    m_typeChangeInProgress = false;
}

QString DGuiMedia::getTypeString() const
{
    return DMediaConstants::getTagFromType(m_type, QString());
}

void DGuiMedia::setTypeString(const QString &tag)
{
    const DMediaConstants::EnMediaType type = DMediaConstants::getTypeFromTag(tag, DMediaConstants::_CeMtNbr);
    // An unknown tag becomes the current type, for which setType() does nothing.
    setType(type == DMediaConstants::_CeMtNbr ? m_type : type);
}

// Tags are replaced on each read and m_text keeps them, so new step parameters take effect without
// setting the text again. An editor needs rawText().
QString DGuiMedia::getText() const
{
    return replaceTagsInText(m_text, m_stepParameters);
}

QString DGuiMedia::rawText() const
{
    return m_text;
}

void DGuiMedia::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit sigMediaChanged();
}

int DGuiMedia::textSize() const
{
    return m_textSize;
}

void DGuiMedia::setTextSize(int size)
{
    const bool wasLegacy = m_isLegacyTextSize;
    // The same number is still a change when the old one was a percentage: 40 percent becomes 40
    // pixels.
    if (size == m_textSize && !wasLegacy)
        return;
    m_textSize = size;
    m_isLegacyTextSize = false;
    emit sigMediaChanged();
    if (wasLegacy)
        emit sigLegacyTextSizeChanged();
}

bool DGuiMedia::darkMode() const
{
    return m_darkMode;
}

void DGuiMedia::setDarkMode(bool darkMode)
{
    if (darkMode == m_darkMode)
        return;
    m_darkMode = darkMode;
    emit sigMediaChanged();
}

QString DGuiMedia::source() const
{
    return m_source;
}

void DGuiMedia::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sigMediaChanged();
}

// Without a sequence the directory is empty, and DMediaFile::urlOf() then looks under the current
// directory.
QString DGuiMedia::mediaDirectory() const
{
    if (!m_sequence)
        D_LOG(debug) << "VERBOSE:" << "No parent Sequence available -------------";
    return DMediaFile::directoryOf(m_sequence);
}

// No source gives an empty URL without a log line; a file that does not exist or lies outside the
// directory gives one with an error logged.
QUrl DGuiMedia::getSourceUrl() const
{
    if (m_source.isEmpty())
        return QUrl();
    const QUrl url = DMediaFile::urlOf(mediaDirectory(), m_source);
    if (url.isEmpty())
        D_LOG(critical) << "ERROR: Failure to find in the media sequence folder the file :" << m_source;
    return url;
}

QString DGuiMedia::segment() const
{
    return m_segment;
}

void DGuiMedia::setSegment(const QString &segment)
{
    if (segment == m_segment)
        return;
    m_segment = segment;
    emit sigMediaChanged();
}

bool DGuiMedia::loopPlay() const
{
    return m_loopPlay;
}

void DGuiMedia::setLoopPlay(bool loopPlay)
{
    if (loopPlay == m_loopPlay)
        return;
    m_loopPlay = loopPlay;
    emit sigMediaChanged();
}

bool DGuiMedia::isExternalMedia() const
{
    return m_isExternalMedia;
}

void DGuiMedia::setIsExternalMedia(bool external)
{
    if (external == m_isExternalMedia)
        return;
    m_isExternalMedia = external;
    emit sigMediaChanged();
}

bool DGuiMedia::isNonAvailableExternalMedia() const
{
    return m_isNonAvailableExternalMedia;
}

bool DGuiMedia::isLegacyTextSize() const
{
    return m_isLegacyTextSize;
}

DMediaConstants::EnPanelRole DGuiMedia::role() const
{
    return m_role;
}

QVariantMap DGuiMedia::stepParameters() const
{
    return m_stepParameters;
}

// Emits without comparing, because getText() depends on these values.
void DGuiMedia::setStepParameters(QVariantMap parameters)
{
    m_stepParameters = parameters;
    emit sigMediaChanged();
}

QSharedPointer<DMediaPanel> DGuiMedia::panel() const
{
    return m_panel;
}

DMediaPanel *DGuiMedia::panelObject() const
{
    return m_panel.data();
}

void DGuiMedia::setPanel(QSharedPointer<DMediaPanel> panel)
{
    if (panel == m_panel)
        return;
    // The old panel must be disconnected first, or its later changes would still reach this
    // medium.
    if (m_panel)
        disconnect(m_panel.data(), &DMediaPanel::sigPanelChanged, this, &DGuiMedia::sltPanelChanged);
    m_panel = panel;
    if (m_panel)
        connect(m_panel.data(), &DMediaPanel::sigPanelChanged, this, &DGuiMedia::sltPanelChanged);
    // Called by hand because the new panel may already have the instructions role, which turns the
    // medium into a text. A null panel makes it empty and clears its content.
    sltPanelChanged();
}

void DGuiMedia::sltPanelChanged()
{
    if (m_typeChangeInProgress)
        return;
    // A panel without the instructions role leaves the type alone: a text stays a text when its
    // panel loses that role.
    if (!m_panel)
        setType(DMediaConstants::CeMtEmpty);
    else if (m_panel->hasRole(DMediaConstants::CePrInstructions))
        setType(DMediaConstants::CeMtText);
    emit sigPanelChanged();
}

// Keeps the pointer and not a copy: setType() walks the list later, so it must stay alive as long
// as it is set here. The first panel sharing a role bit with m_role wins; with no match the
// current panel stays.
void DGuiMedia::setPanelsModel(PanelList *panels)
{
    m_panelsModel = panels;
    if (!panels)
        return;
    for (const QSharedPointer<DMediaPanel> &panel : qAsConst(*panels)) {
        if (panel && (panel->panelRoles() & m_role)) {
            setPanel(panel);
            return;
        }
    }
}

DGuiMedia::PanelList *DGuiMedia::panelsModel() const
{
    return m_panelsModel;
}

// Unlike setPanel() with null, leaves the type and the content as they are and emits nothing.
void DGuiMedia::resetPanel()
{
    if (!m_panel)
        return;
    disconnect(m_panel.data(), &DMediaPanel::sigPanelChanged, this, &DGuiMedia::sltPanelChanged);
    m_panel.reset();
}

QRect DGuiMedia::frame() const
{
    return m_panel ? m_panel->frame() : QRect(0, 0, 0, 0);
}

// -1 tells that there is no panel; frame() gives an empty rectangle at the origin instead.
int DGuiMedia::opacity() const
{
    return m_panel ? m_panel->opacity() : -1;
}

int DGuiMedia::x() const
{
    return m_panel ? m_panel->x() : -1;
}

int DGuiMedia::y() const
{
    return m_panel ? m_panel->y() : -1;
}

int DGuiMedia::width() const
{
    return m_panel ? m_panel->width() : -1;
}

int DGuiMedia::height() const
{
    return m_panel ? m_panel->height() : -1;
}

// Without a panel the value is dropped, not kept for a later one. The geometry setters below work
// the same way.
void DGuiMedia::setOpacity(int opacity)
{
    if (m_panel)
        m_panel->setOpacity(opacity);
}

void DGuiMedia::setX(int x)
{
    if (m_panel)
        m_panel->setX(x);
}

void DGuiMedia::setY(int y)
{
    if (m_panel)
        m_panel->setY(y);
}

void DGuiMedia::setWidth(int width)
{
    if (m_panel)
        m_panel->setWidth(width);
}

void DGuiMedia::setHeight(int height)
{
    if (m_panel)
        m_panel->setHeight(height);
}

void DGuiMedia::setFrame(const QRectF &frame)
{
    if (m_panel)
        m_panel->setFrame(frame);
}

int DGuiMedia::legacyPercentForPixelSize(int pixelSize) const
{
    // The panel height is a share of C_propFactor, scaled here to the default zone in pixels. A
    // height below 1 counts as no panel, which also avoids dividing by zero.
    const double zone = m_panel && m_panel->height() >= 1
        ? m_panel->height() * double(DMediaConstants::C_defaultMediaZoneHeightPx) / DMediaConstants::C_propFactor
        : double(DMediaConstants::C_defaultMediaZoneHeightPx);
    // Rounds to the nearest whole percentage: 45 pixels in a zone of 900 give 5.
    const int percent = int(std::floor(pixelSize * 100.0 / zone + 0.5));
    const int step = DMediaConstants::C_legacyTextSizeStep;
    // Rounds to the nearest multiple by integer division: with a step of 5, 12 gives (12 + 2) / 5
    // * 5 = 10 and 13 gives 15.
    const int stepped = ((percent + step / 2) / step) * step;
    return qBound(DMediaConstants::C_legacyTextSizeMinValue, stepped, DMediaConstants::C_legacyTextSizeMaxValue);
}

void DGuiMedia::checkExternalMediaStatus()
{
    if (m_type != DMediaConstants::CeMtImage || m_typeChangeInProgress)
        return;
    const QUrl url = getSourceUrl();
    if (url.isEmpty())
        return;
    const QImage image = QImageReader(url.toLocalFile()).read();
    // An unreadable image leaves the flag at its earlier value and emits nothing.
    if (image.isNull())
        return;
    // The mark is a text entry inside the image itself; its presence counts, whatever the text
    // says.
    m_isNonAvailableExternalMedia = !image.text(c_nonAvailableKey).isEmpty();
    emit sigExternalMediaStatusChanged();
}

bool DGuiMedia::isValidMedia() const
{
    switch (m_type) {
    case DMediaConstants::CeMtText:
        // 15 is refused and 16 accepted, the same limit as in convertLegacyTextSize().
        return !m_text.isEmpty() && m_textSize > 15;
    case DMediaConstants::CeMtImage:
    case DMediaConstants::CeMtVideo:
    case DMediaConstants::CeMtPdfDoc:
        return !m_source.isEmpty();
    default:
        return false;
    }
}

bool DGuiMedia::isEmpty() const
{
    return m_type == DMediaConstants::CeMtEmpty;
}

bool DGuiMedia::isTextOnly() const
{
    return m_type == DMediaConstants::CeMtText;
}

bool DGuiMedia::hasText() const
{
    return !m_text.isEmpty();
}

// Turns the percentage into pixels for a given panel height and returns true only if it did so. A
// second call returns false, since the flag is cleared; a height of 0 or less keeps the flag, so a
// later call can still convert.
bool DGuiMedia::convertLegacyTextSize(int panelHeightPx)
{
    if (!m_isLegacyTextSize)
        return false;
    if (panelHeightPx <= 0) {
        D_LOG(critical) << "DGuiMedia::convertLegacyTextSize : invalid panelHeightPx =" << panelHeightPx;
        return false;
    }
    // For example, 5 percent of a 900 pixel panel is 45 pixels.
    const double size = m_textSize * double(panelHeightPx) / 100.0;
    int converted = DMediaConstants::C_legacyTextSizeRuntimeCap;
    // Compared as a double, before the cast to int, which is undefined for a value that does not
    // fit. A larger size becomes the cap itself, without passing through the step and
    // C_maxTextSize.
    if (size <= DMediaConstants::C_legacyTextSizeRuntimeCap) {
        const int step = DMediaConstants::C_stepTextSize;
        // Rounds down to a multiple of the step: a step of 5 turns 47.3 into 45. Results up to 15
        // are raised to C_minTextSize.
        const int whole = (int(size) / step) * step;
        converted = whole <= 15 ? DMediaConstants::C_minTextSize : qMin(whole, DMediaConstants::C_maxTextSize);
    }
    m_textSize = converted;
    m_isLegacyTextSize = false;
    emit sigMediaChanged();
    emit sigLegacyTextSizeChanged();
    return true;
}
