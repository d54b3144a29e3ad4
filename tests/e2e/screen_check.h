#pragma once

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace StationTest {

//! One text a window shows, as the UI automation channel's "survey" tells it.
struct ScreenText
{
    QString text;
    QString kind;
    QRect rect;
    QRect box;
    QRect clip;
    std::optional<QRect> scrollClip;
    bool truncated = false;
    int naturalWidth = 0;
    int order = 0;
    QString path;
    bool enabled = true;
    //! The icon a glyph's face draws ("icon-cancel"); empty for words.
    QString glyph;

    //! The part of the glyphs a person can see: inside every clip.
    QRect visiblePart() const;
    //! The text without rich-text tags, on one line.
    QString plainText() const;
};

//! A fully opaque area, drawn over every text of a lower order.
struct ScreenCover
{
    QRect rect;
    int order = 0;
    QString color;
};

//! Where an item is drawn: its box, its clips, its paint order and its object path.
struct ScreenPlace
{
    QRect rect;
    QRect clip;
    std::optional<QRect> scrollClip;
    int order = 0;
    QString path;

    //! The part of the item inside its clips.
    QRect visiblePart() const;
};

//! Something a person clicks, and the item a press in its middle reaches when that is another one.
struct ScreenControl : ScreenPlace
{
    QString type;
    bool enabled = true;
    QString hitPath;
    QRect hitRect;
    bool hitLayer = false;

    //! Something drawn elsewhere, by its path and rectangle.
    struct Other
    {
        QString path;
        QRect rect;
    };
    //! The topmost filled rectangle or picture drawn over a part of it, not its own.
    std::optional<Other> coveredBy;
    //! The controls drawn after it that share part of its place.
    QList<Other> overlaps;
};

//! A list or grid view and its rows.
struct ScreenList : ScreenPlace
{
    int count = 0;
    QRect header;
};

//! An open popup.
struct ScreenPopup
{
    QRect rect;
    int order = 0;
    QString name;
    bool modal = false;
    bool dim = false;
    QString path;
};

//! What a window shows: its texts, opaque areas, controls, lists and popups.
struct ScreenSurvey
{
    QSize size;
    QList<ScreenText> texts;
    QList<ScreenCover> covers;
    QList<ScreenControl> controls;
    QList<ScreenList> lists;
    QList<ScreenPopup> popups;

    static ScreenSurvey fromJson(const QJsonObject &survey);
    //! Whether \a text can be seen at all: in its clips and not under a cover drawn after it.
    bool isSeen(const ScreenText &text) const;
    //! Whether \a area is hidden by one cover drawn after the order \a order.
    bool isCovered(const QRect &area, int order) const;
    //! The texts that can be seen.
    QList<ScreenText> seenTexts() const;
    //! Whether what is drawn at the order \a order lies under the dimmed backdrop of a popup drawn later.
    bool isDimmed(int order) const;
};

/*!
 * The faults a person sees on one view of the station, each one line
 * that begins with its kind:
 *
 * - "overlap": two seen texts drawn over each other;
 * - "cut": a seen text whose glyphs go beyond a clip that does not scroll
 *   (a tile, a field, the window);
 * - "spill": a seen text that runs over the edge of the opaque panel it
 *   is drawn on (a tile, a field, a button);
 * - "elided": a text the screen shortened ("…") or cut to fewer lines;
 * - "identifier": a text that is a translation identifier (words joined by
 *   underscores) or a script's leftover ("undefined", "[object Object]",
 *   an unfilled "%1");
 * - "empty": nothing to read and nothing drawn in the view's content area;
 * - "contrast": a seen text (an icon of the glyph font too) whose glyphs,
 *   read from the picture inside its box, stand out from what is behind
 *   them by less than 4.5:1 (the ratio of relative luminances that makes
 *   text readable for most people), 3:1 for an icon; a disabled one, and
 *   one under the dim of a popup, is left out;
 * - "developer": a text in a developer's format: a class name as prefix
 *   ("DSomething:"), a log's decorations ("[-- << … >> --]"), a QUuid or
 *   a bare UUID, a Qt type's dump ("QVariant(…)"), a C++ scope ("A::b"),
 *   a register or property name written in camel case ("currentPresetV2");
 * - "outside": a control (something a person clicks, a disabled one too)
 *   whose box leaves the window or a clip that does not scroll;
 * - "covered": a control a press in the middle of which reaches another
 *   item, or over which a filled rectangle or a picture not its own is drawn;
 * - "stacked": two controls sharing part of their place, neither holding the other;
 * - "empty list": a list or grid with no row and no text in its place
 *   (its header aside) saying why;
 * - "no way back": an open modal popup with no seen control that leads
 *   back (a close, cancel, back, exit or OK control, by its name, its icon
 *   or its words).
 *
 * Controls, lists and texts under the dim of a modal popup are out of
 * play and left out. Apart from those, untranslated() tells the seen texts
 * that are the station's own English texts on a screen in another
 * language (ScreenLanguage tells the rest of what a language check sees).
 */
class ScreenCheck
{
public:
    ScreenCheck(const ScreenSurvey &survey, const QImage &image)
        : m_survey(survey)
        , m_image(image)
    {
    }

    //! Every fault of the view whose content fills \a contentArea (the whole window when empty).
    QStringList faults(const QRect &contentArea = QRect()) const;

    QStringList overlaps() const;
    QStringList cuts() const;
    QStringList spills() const;
    QStringList elisions() const;
    QStringList identifiers() const;
    QStringList contrasts() const;
    QStringList developerTexts() const;
    QStringList controlPlaces() const;
    QStringList emptyLists() const;
    QStringList waysBack() const;
    //! "untranslated": a seen text that is one of \a english, the English texts that read otherwise in the screen's language.
    QStringList untranslated(const QSet<QString> &english) const;
    //! "empty" when \a area holds no seen text and is drawn in no more than a few colours.
    QStringList emptiness(const QRect &area) const;

    //! Whether \a text reads as a translation identifier rather than as words.
    static bool isIdentifier(const QString &text);
    //! What in \a text is in a developer's format; empty when nothing is.
    static QString developerFormat(const QString &text);
    //! The contrast of two colours, 1 to 21.
    static double contrastRatio(QRgb a, QRgb b);
    /*!
     * The contrast, read from \a image, of what is drawn in \a area against
     * its most frequent colour (the background); \a ink and \a background
     * get the two colours. 0 when the area holds no pixel.
     */
    static double contrastIn(const QImage &image, const QRect &area, QRgb *ink = nullptr, QRgb *background = nullptr);

    //! The contrast readers need at least: words, and icons, which are drawings.
    static constexpr double c_minimumContrast = 4.5;
    static constexpr double c_minimumIconContrast = 3.0;

private:
    ScreenSurvey m_survey;
    QImage m_image;
};

} // namespace StationTest
