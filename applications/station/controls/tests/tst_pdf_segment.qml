import QtQuick 2.15
import QtTest 1.15
import "qrc:/items/PdfSegment.js" as PdfSegment

// The page selection text of the PDF viewer, read alone.
TestCase {
    name: "PdfSegment"

    function test_parse_data() {
        return [
            { tag: "ranges and singles in any order", text: "3-1, 5, 2", pages: [0, 1, 2, 4] },
            { tag: "zero selects nothing", text: "0", pages: [] },
            { tag: "empty text", text: "", pages: [] },
            { tag: "undefined", text: undefined, pages: [] },
            { tag: "single page", text: "7", pages: [6] },
            { tag: "repeats counted once", text: "2, 2, 1-3, 3", pages: [0, 1, 2] },
            { tag: "range starting at zero", text: "0-2", pages: [0, 1] },
            { tag: "zero range", text: "0-0", pages: [] },
            { tag: "spaces around the hyphen", text: "4 - 6", pages: [3, 4, 5] },
            { tag: "other separators", text: "1;3 and 5", pages: [0, 2, 4] },
            { tag: "words only", text: "all pages", pages: [] },
            { tag: "sorted ascending", text: "10, 9, 1", pages: [0, 8, 9] },
            { tag: "number beyond the cap dropped", text: "2, 20000", pages: [1] },
        ]
    }

    function test_parse(data) {
        compare(PdfSegment.parse(data.text), data.pages)
    }

    // A slip in a range cannot build an endless list.
    function test_hugeRangeIsCapped() {
        var pages = PdfSegment.parse("1-99999999")
        compare(pages.length, PdfSegment.maximumPageNumber)
        compare(pages[0], 0)
        compare(pages[pages.length - 1], PdfSegment.maximumPageNumber - 1)
    }
}
