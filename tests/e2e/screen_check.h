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

//! What a window shows: its texts and opaque areas.
struct ScreenSurvey
{
    QSize size;
    QList<ScreenText> texts;
    QList<ScreenCover> covers;

    static ScreenSurvey fromJson(const QJsonObject &survey);
    //! Whether \a text can be seen at all: in its clips and not under a cover drawn after it.
    bool isSeen(const ScreenText &text) const;
    //! Whether \a area is hidden by one cover drawn after the order \a order.
    bool isCovered(const QRect &area, int order) const;
    //! The texts that can be seen.
    QList<ScreenText> seenTexts() const;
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
 * - "empty": nothing to read and nothing drawn in the view's content area.
 *
 * Apart from those, untranslated() tells the seen texts that are the
 * station's own English texts on a screen in another language.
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
    //! "untranslated": a seen text that is one of \a english, the English texts that read otherwise in the screen's language.
    QStringList untranslated(const QSet<QString> &english) const;
    //! "empty" when \a area holds no seen text and is drawn in no more than a few colours.
    QStringList emptiness(const QRect &area) const;

    //! Whether \a text reads as a translation identifier rather than as words.
    static bool isIdentifier(const QString &text);

private:
    ScreenSurvey m_survey;
    QImage m_image;
};

} // namespace StationTest
