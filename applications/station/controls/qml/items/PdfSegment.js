.pragma library

// Reads the pages a PDF viewer shows from a text such as "3-1, 5, 2":
// single page numbers and ranges of two numbers joined by a hyphen, in any
// order, counted from 1. The result holds zero-based page indexes, sorted
// and without repeats: "3-1, 5, 2" gives [0, 1, 2, 4]. 0 is no page, so
// "0" gives [] (the viewer then shows every page). Anything else in the
// text only separates the numbers.

// No document of a station has this many pages; the cap keeps a typing
// slip ("1-99999999") from building a list of millions of indexes.
var maximumPageNumber = 10000

function parse(text) {
    var pages = {}
    var pattern = /(\d+)\s*-\s*(\d+)|(\d+)/g
    var source = text === undefined || text === null ? "" : String(text)
    var match
    while ((match = pattern.exec(source)) !== null) {
        if (match[3] !== undefined) {
            var single = parseInt(match[3], 10)
            if (single > 0 && single <= maximumPageNumber)
                pages[single - 1] = true
            continue
        }
        var a = parseInt(match[1], 10)
        var b = parseInt(match[2], 10)
        var first = Math.max(Math.min(a, b), 1)
        var last = Math.min(Math.max(a, b), maximumPageNumber)
        for (var page = first; page <= last; ++page)
            pages[page - 1] = true
    }
    var indexes = []
    for (var key in pages)
        indexes.push(parseInt(key, 10))
    indexes.sort(function (x, y) { return x - y })
    return indexes
}
