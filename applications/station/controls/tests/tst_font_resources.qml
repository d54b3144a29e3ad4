import QtQuick 2.15
import QtTest 1.15

// The fonts of the resources as the screens reach them: loaded from
// "qrc:/fonts/", the icon font draws the code of an icon of its
// configuration, and the text faces load under one family.
TestCase {
    id: testCase
    name: "FontResources"
    when: windowShown
    width: 400
    height: 200

    FontLoader { id: iconFont; source: "qrc:/fonts/fontello.ttf" }
    FontLoader { id: regularFace; source: "qrc:/fonts/titillium-web/TitilliumWeb-Regular.ttf" }
    FontLoader { id: blackFace; source: "qrc:/fonts/titillium-web/TitilliumWeb-Black.ttf" }

    Text { id: icon; font.family: iconFont.name; font.pixelSize: 40 }
    Text { id: text; font.family: regularFace.name; font.pixelSize: 20; text: "Šroubování dokončeno" }

    function readConfig() {
        var request = new XMLHttpRequest()
        request.open("GET", "qrc:/fonts/fontello/config.json", false)
        request.send(null)
        return JSON.parse(request.responseText)
    }

    function codeOf(config, css) {
        for (var i = 0; i < config.glyphs.length; ++i) {
            if (config.glyphs[i].css === css)
                return config.glyphs[i].code
        }
        return -1
    }

    function test_iconFontLoads() {
        tryCompare(iconFont, "status", FontLoader.Ready)
        compare(iconFont.name, "fontello_glyph")
    }

    function test_textFacesLoadUnderOneFamily() {
        tryCompare(regularFace, "status", FontLoader.Ready)
        tryCompare(blackFace, "status", FontLoader.Ready)
        compare(regularFace.name, "Titillium Web")
        compare(blackFace.name, "Titillium Web")
        verify(text.contentWidth > 0)
    }

    function test_iconOfTheConfigurationIsDrawn_data() {
        // Own drawings are one em wide; the others as wide as their set draws them.
        return [{ tag: "ok", css: "ok", em: false }, { tag: "trash", css: "trash", em: false },
                { tag: "flow-tree", css: "flow-tree", em: false }, { tag: "caliper", css: "caliper", em: true },
                { tag: "frame-template-sbs", css: "frame-template-sbs", em: true }]
    }

    function test_iconOfTheConfigurationIsDrawn(data) {
        tryCompare(iconFont, "status", FontLoader.Ready)
        var config = readConfig()
        compare(config.name, "fontello_glyph")
        var code = codeOf(config, data.css)
        verify(code > 0, data.css)
        icon.text = String.fromCharCode(code)
        // The icon font has the character: it is laid out an icon wide, not
        // left out or replaced by another font's.
        if (data.em)
            compare(Math.round(icon.contentWidth), icon.font.pixelSize)
        else
            verify(icon.contentWidth > icon.font.pixelSize / 2, data.css + " " + icon.contentWidth)
    }
}
