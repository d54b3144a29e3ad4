import QtQuick 2.15
import QtTest 1.15

// Icons are drawn by name in the icon font, text in the application's
// family, as the program's start-up sets them up.
TestCase {
    name: "GlyphFont"

    Text {
        id: icon
        objectName: "icon"
        font.family: glyphFont.family
        font.pixelSize: 32
        text: glyphFont.code("icon-ok")
    }

    Text {
        id: label
        objectName: "label"
        text: "Tightening"
    }

    function test_iconByName() {
        compare(glyphFont.family, "fontello_glyph")
        compare(glyphFont.fontName, "fontello")
        compare(icon.text.length, 1)
        compare(glyphFont.name(icon.text.charCodeAt(0).toString(16)), "icon-ok")
        compare(glyphFont.code("ok"), "")
        compare(glyphFont.code(""), "")
        verify(icon.contentWidth > 0)
    }

    function test_namesShowDistinctCharacters() {
        var names = ["icon-ok", "icon-cancel", "icon-cog", "icon-trash", "icon-search", "icon-caliper"]
        var seen = {}
        for (var i = 0; i < names.length; ++i) {
            var character = glyphFont.code(names[i])
            compare(character.length, 1, names[i])
            verify(!seen[character], names[i])
            seen[character] = true
        }
    }

    function test_textFamily() {
        compare(label.font.family, "Titillium Web")
        compare(Qt.application.font.family, "Titillium Web")
    }
}
