.pragma library

// The image source of a media file: the popups are given a path of the
// disk or of the resources (":/…"), or already a URL. A bare path would
// otherwise be read relative to the widget's own file, inside the
// resources.
function imageUrl(path) {
    var text = path === undefined || path === null ? "" : String(path)
    if (text === "")
        return ""
    if (text.indexOf(":/") === 0)
        return "qrc" + text
    if (/^[a-z][a-z0-9+.-]*:/i.test(text))
        return text
    return "file://" + text
}
