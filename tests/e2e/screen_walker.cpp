/*
 * Asks the window driver for surveys, frame numbers and pictures, and turns the replies into views
 * with faults. look() is the centre: it waits for the window to settle, takes a picture that
 * agrees with the survey, runs the checks and files the result both in m_views and, prefixed with
 * the view's name, in m_faults. survey(), clickText() and namesSeen() go through the same settling
 * wait, so each of them reads a window at rest but may take seconds. writeIndex() writes what has
 * been gathered up to that moment, so it belongs after the last look() or fault().
 */
#include "screen_walker.h"

#include "window_driver.h"

#include <test_support/wait_helpers.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

namespace StationTest {

namespace {

// A screen that keeps moving (a busy indicator) is taken as it is after this.
constexpr int c_settleMs = 8000;

QJsonObject request(const QString &op)
{
    return QJsonObject { { QStringLiteral("op"), op } };
}

//! What a survey shows, without the frame it was taken at.
QJsonObject shown(QJsonObject survey)
{
    // The frame number grows as the window draws, so two surveys of an unchanged screen would
    // never compare equal with it left in.
    survey.remove(QStringLiteral("frame"));
    survey.remove(QStringLiteral("ok"));
    return survey;
}

QString fileNameOf(int number, const QString &view)
{
    // View 3 named "Login: Page 2" gives "003-login-page-2.png". Any run of other characters,
    // accented letters included, becomes one dash, so two names may come out alike; the number
    // keeps their files apart.
    QString name = view.toLower();
    name.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    return QStringLiteral("%1-%2.png").arg(number, 3, 10, QLatin1Char('0')).arg(name);
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

bool save(const QString &path, const QByteArray &contents)
{
    // QSaveFile puts the file in place only on commit, so a short or failed write leaves a
    // previous file as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit();
}

} // namespace

ScreenWalker::ScreenWalker(WindowDriver &window, const QString &folder)
    : m_window(window)
    , m_folder(folder)
{
    // Creates the folder itself with its parents. The clearing that follows spares index.html and
    // index.tsv, which stay until writeIndex() replaces them.
    m_folder.mkpath(QStringLiteral("."));
    // The pictures of an earlier walk would mislead.
    for (const QString &old : m_folder.entryList({ QStringLiteral("*.png"), QStringLiteral("*.json") }, QDir::Files))
        m_folder.remove(old);
}

QStringList ScreenWalker::views() const
{
    QStringList names;
    for (const View &view : m_views)
        names.append(view.name);
    return names;
}

QRect ScreenWalker::itemRect(const QString &name, const QString &under)
{
    QJsonObject find { { QStringLiteral("op"), QStringLiteral("find") }, { QStringLiteral("name"), name } };
    if (!under.isEmpty())
        find.insert(QStringLiteral("under"), under);
    const QJsonObject found = m_window.ask(find);
    // A reply without "visible" reads as false, so a failed request and a hidden item both give
    // the empty rectangle that callers test for.
    if (!found.value(QStringLiteral("visible")).toBool())
        return QRect();
    const QJsonArray rect = found.value(QStringLiteral("rect")).toArray();
    // The array holds x, y, width and height in the window. Missing entries read as 0, which makes
    // the rectangle empty.
    return QRect(rect.at(0).toInt(), rect.at(1).toInt(), rect.at(2).toInt(), rect.at(3).toInt());
}

QJsonObject ScreenWalker::settledSurvey()
{
    // A page sliding in is moved by an animator, which tells the item its
    // place only at the end: the texts stand still while the picture moves.
    waitUntil([&] { return !m_window.property(QStringLiteral("pageStack"), QString(), QStringLiteral("busy")).toBool(); },
        c_settleMs);
    // Kept outside the wait so that the newest survey is still returned when the screen never
    // comes to rest within c_settleMs.
    QJsonObject last;
    waitUntil(
        [&] {
            const QJsonObject before = m_window.ask(request(QStringLiteral("survey")));
            const double frame = before.value(QStringLiteral("frame")).toDouble();
            // Two more frames drawn: whatever moves has moved.
            waitUntil([&] { return m_window.ask(request(QStringLiteral("frame"))).value(QStringLiteral("frame")).toDouble() >= frame + 2; },
                2000);
            last = m_window.ask(request(QStringLiteral("survey")));
            return shown(before) == shown(last);
        },
        c_settleMs);
    return last;
}

ScreenSurvey ScreenWalker::survey()
{
    return ScreenSurvey::fromJson(settledSurvey());
}

bool ScreenWalker::clickText(const QString &text, const QRect &area, int count)
{
    for (const ScreenText &seen : survey().seenTexts()) {
        // The click goes to the middle of the part that shows, since the middle of a partly hidden
        // text may lie outside what can be clicked.
        const QRect part = seen.visiblePart();
        if (seen.plainText().startsWith(text) && (area.isEmpty() || area.contains(part.center())))
            return m_window.clickAt(part.center(), count);
    }
    return false;
}

QStringList ScreenWalker::namesSeen(const QString &prefix)
{
    QStringList names;
    for (const ScreenText &seen : survey().seenTexts()) {
        // With the prefix "row", the path "page/row2/label" gives "row2". An item holding several
        // texts is named once.
        for (const QString &name : seen.path.split(QLatin1Char('/'))) {
            if (name.startsWith(prefix) && !names.contains(name))
                names.append(name);
        }
    }
    return names;
}

QStringList ScreenWalker::look(const QString &view, const QString &contentItem, const QString &under)
{
    // The picture must show what the survey read, and what stays: a
    // blinking colon, a light, may change between the two, and what fades
    // or grows (a selection frame, a highlight) moves in the picture only,
    // not in the survey. So the picture is taken twice, frames apart, and
    // all is taken again until the two pictures and the surveys agree.
    QJsonObject survey;
    QByteArray png;
    // A reply without a picture decodes to empty bytes. Two such replies compare equal and end the
    // loop, and the null image is then reported as "not seen".
    const auto grab = [this] {
        const QJsonObject picture = m_window.ask(request(QStringLiteral("grab")));
        return QByteArray::fromBase64(picture.value(QStringLiteral("png")).toString().toLatin1());
    };
    // After five attempts without agreement the last survey and picture are used as they are, so a
    // view that never rests cannot stop the walk.
    for (int attempt = 0; attempt < 5; ++attempt) {
        survey = settledSurvey();
        png = grab();
        const double frame = m_window.ask(request(QStringLiteral("frame"))).value(QStringLiteral("frame")).toDouble();
        waitUntil([&] { return m_window.ask(request(QStringLiteral("frame"))).value(QStringLiteral("frame")).toDouble() >= frame + 2; },
            2000);
        const bool still = grab() == png;
        // The survey is asked for again only when the pictures match, as it cannot change the
        // outcome otherwise.
        if (still && shown(m_window.ask(request(QStringLiteral("survey")))) == shown(survey))
            break;
    }
    const QImage image = QImage::fromData(png, "PNG");

    // Files are numbered from 1 by position in m_views. Entries made by fault() take a number too,
    // so the file numbers may have gaps.
    View seen { view, fileNameOf(m_views.size() + 1, view), {} };
    if (!survey.value(QStringLiteral("ok")).toBool() || image.isNull()) {
        seen.faults.append(QStringLiteral("not seen: %1").arg(m_window.lastError()));
    } else {
        save(m_folder.filePath(seen.file), png);
        // What the checks read, beside the picture.
        save(m_folder.filePath(QString(seen.file).replace(QStringLiteral(".png"), QStringLiteral(".json"))),
            QJsonDocument(survey).toJson(QJsonDocument::Indented));
        QRect area;
        if (!contentItem.isEmpty()) {
            area = itemRect(contentItem, under);
            if (area.isEmpty())
                seen.faults.append(QStringLiteral("empty: \"%1\" is not shown").arg(contentItem));
        }
        const ScreenCheck check(ScreenSurvey::fromJson(survey), image);
        // When the named item is not shown, the "empty" fault stands alone: checking with an empty
        // area would judge the view as if no item had been named.
        if (contentItem.isEmpty() || !area.isEmpty())
            seen.faults += check.faults(area);
        // These two checks read the whole survey, whatever the content item, and run even when
        // that item is missing.
        if (!m_untranslated.isEmpty())
            seen.faults += check.untranslated(m_untranslated);
        if (m_language)
            seen.faults += m_language->faults(ScreenSurvey::fromJson(survey));
    }
    for (const QString &found : qAsConst(seen.faults))
        m_faults.append(QStringLiteral("%1: %2").arg(view, found));
    m_views.append(seen);
    return seen.faults;
}

void ScreenWalker::fault(const QString &view, const QString &text)
{
    // Kept twice, as in look(): prefixed for the whole walk, bare under its view. With several
    // views of the same name the first one gets it.
    m_faults.append(QStringLiteral("%1: %2").arg(view, text));
    for (View &seen : m_views) {
        if (seen.name == view) {
            seen.faults.append(text);
            return;
        }
    }
    // A view never looked at gets an entry without a file, which the index shows without a
    // picture.
    m_views.append({ view, QString(), { text } });
}

bool ScreenWalker::writeIndex() const
{
    QByteArray table;
    QByteArray html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Screen walk</title>"
                      "<style>body{font-family:sans-serif}figure{display:inline-block;margin:8px;vertical-align:top;"
                      "width:480px}img{width:480px;border:1px solid #888}li{color:#b00;font-size:small}"
                      "li.allowed{color:#777}</style>"
                      "</head><body>\n";
    for (const View &view : m_views) {
        table += (view.name + QLatin1Char('\t') + view.file + QLatin1Char('\t') + view.faults.join(QStringLiteral(" | ")))
                     .toUtf8()
            + '\n';
        html += "<figure><figcaption>" + escaped(view.name).toUtf8() + "</figcaption>";
        if (!view.file.isEmpty())
            html += "<a href=\"" + view.file.toUtf8() + "\"><img src=\"" + view.file.toUtf8() + "\"></a>";
        if (!view.faults.isEmpty()) {
            html += "<ul>";
            for (const QString &found : view.faults) {
                // The callback gets the same "view: fault" form as faults() returns. An allowed
                // fault only looks different in the page; it stays in the table and in faults().
                const bool allowed = m_allowed && m_allowed(QStringLiteral("%1: %2").arg(view.name, found));
                html += (allowed ? "<li class=\"allowed\">shown as it is: " : "<li>") + escaped(found).toUtf8() + "</li>";
            }
            html += "</ul>";
        }
        html += "</figure>\n";
    }
    html += "</body></html>\n";
    // The page is not written when the table fails.
    return save(m_folder.filePath(QStringLiteral("index.tsv")), table)
        && save(m_folder.filePath(QStringLiteral("index.html")), html);
}

} // namespace StationTest
