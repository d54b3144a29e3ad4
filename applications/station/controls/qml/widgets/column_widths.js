.pragma library

// The column-width language of the multi-column lists. A list gets one
// entry per column:
//   "120px"  (or "120 px")  that many pixels
//   "25%"    (or "25 %")    that share of the width left to the columns
//   "0.25"                  the same share written as a fraction
//   "*"                     an equal part of what the other columns leave
// A bare number such as "120" is not an entry. The width left to the
// columns is the list width minus the spacing between them.

var pixelsPattern = /^(\d+(?:\.\d+)?)\s*px$/
var percentPattern = /^(\d+(?:\.\d+)?)\s*%$/
var fractionPattern = /^0\.\d+$/

// The width left to the columns of a list.
function availableWidth(listWidth, columnsNumber, columnSpacing) {
    var columns = Math.max(1, columnsNumber)
    return Math.max(0, listWidth - (columns - 1) * columnSpacing)
}

function equalShares(columnsNumber, available) {
    var columns = Math.max(1, columnsNumber)
    var widths = []
    for (var i = 0; i < columns; ++i)
        widths.push(available / columns)
    return widths
}

// Reads one entry: {"stars": 1} for a star, {"width": pixels} for the
// others, null when the entry is not of the language.
function parseEntry(entry, available) {
    if (entry === null || entry === undefined)
        return null
    var text = String(entry).trim()
    if (text === "*")
        return { "stars": 1 }
    var match = pixelsPattern.exec(text)
    if (match)
        return { "width": Number(match[1]) }
    match = percentPattern.exec(text)
    if (match)
        return { "width": Number(match[1]) * available / 100 }
    if (fractionPattern.test(text))
        return { "width": Number(text) * available }
    return null
}

// The width of each column, and the error line to log when the model
// could not be used as given (empty when it could):
//   { "widths": [..], "error": "" }
// A model without one entry per column, with an entry out of the
// language, or whose widths do not fill the list (within one pixel per
// column) gives every column an equal share.
function compute(columnWidthModel, columnsNumber, listWidth, columnSpacing) {
    var columns = Math.max(1, columnsNumber)
    var available = availableWidth(listWidth, columns, columnSpacing)
    var result = { "widths": equalShares(columns, available), "error": "" }
    if (!columnWidthModel || columnWidthModel.length !== columns)
        return result

    var widths = []
    var stars = 0
    var fixed = 0
    for (var i = 0; i < columns; ++i) {
        var parsed = parseEntry(columnWidthModel[i], available)
        if (parsed === null) {
            result.error = "ERROR: Invalid column width model format: \"" + columnWidthModel[i]
                    + "\" for column " + i
            return result
        }
        if (parsed.stars) {
            ++stars
            widths.push(-1)
        } else {
            fixed += parsed.width
            widths.push(parsed.width)
        }
    }

    var remaining = available - fixed
    if (stars === 0) {
        if (Math.abs(remaining) > columns) {
            result.error = "ERROR: Invalid column width model affectations, available width = " + remaining
            return result
        }
        result.widths = widths
        return result
    }
    if (remaining <= 0) {
        result.error = "ERROR: Invalid column width model affectations, available width = " + remaining
        return result
    }
    for (var c = 0; c < columns; ++c) {
        if (widths[c] < 0)
            widths[c] = remaining / stars
    }
    result.widths = widths
    return result
}

// The alignment of each column: the model as given when it has one entry
// per column, else the default alignment everywhere.
function alignments(alignmentModel, columnsNumber, defaultAlignment) {
    var columns = Math.max(1, columnsNumber)
    if (alignmentModel && alignmentModel.length === columns) {
        var given = []
        for (var i = 0; i < columns; ++i)
            given.push(alignmentModel[i])
        return given
    }
    var all = []
    for (var c = 0; c < columns; ++c)
        all.push(defaultAlignment)
    return all
}

// What the computed lists depend on, as one text: the lists are computed
// again only when it changes.
function digest(columnWidthModel, headerAlignmentModel, itemsAlignmentModel,
                columnsNumber, listWidth, columnSpacing) {
    function listText(model) {
        if (!model)
            return "[]"
        var items = []
        for (var i = 0; i < model.length; ++i)
            items.push(String(model[i]))
        return JSON.stringify(items)
    }
    return [columnsNumber, listWidth, columnSpacing, listText(columnWidthModel),
            listText(headerAlignmentModel), listText(itemsAlignmentModel)].join("|")
}
