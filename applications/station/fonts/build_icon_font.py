"""Builds the icon font "fontello_glyph" and its glyph configuration.

Run by fontforge's Python at build time:

    fontforge -quiet -lang=py -script build_icon_font.py <output folder> \
        <Font Awesome ttf> <Font Awesome css> <Entypo ttf> <Elusive ttf> <Elusive css>

writes <output folder>/fontello.ttf and <output folder>/fontello/config.json,
in the form of the Fontello generator that the glyph table reads. Glyphs of
packaged icon sets are copied from Debian's fonts; the others are drawn
(icon_drawings.py). Every name gets a glyph and a code of its own, or the
build fails.
"""

import hashlib
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fontforge  # noqa: E402
import psMat  # noqa: E402

import icon_drawings  # noqa: E402
from fontforge_quiet import quiet  # noqa: E402
import icon_glyphs  # noqa: E402

FONT_NAME = "fontello_glyph"
UNITS_PER_EM = 1000
ASCENT = 850


def fail(message):
    sys.exit("build_icon_font: " + message)


def css_codes(css_file, prefix):
    """name -> code from an icon font's style sheet (".fa-name:before")."""
    with open(css_file, encoding="utf-8") as stream:
        text = stream.read()
    codes = {}
    pattern = re.compile(r"([^{}]+)\{\s*content:\s*\"\\([0-9a-fA-F]+)\";?\s*\}")
    for selectors, code in pattern.findall(text):
        for name in re.findall(r"\." + re.escape(prefix) + r"-([a-z0-9-]+):before", selectors):
            codes[name] = int(code, 16)
    if not codes:
        fail("%s names no icons" % css_file)
    return codes


class SourceFont:
    """A packaged icon font, scaled to our em square."""

    def __init__(self, path):
        if not os.path.isfile(path):
            fail("%s is missing (run scripts/install-deps)" % path)
        with quiet():
            self.font = fontforge.open(path)
        scale = UNITS_PER_EM / self.font.em
        ascent = self.font.ascent * scale
        self.font.em = UNITS_PER_EM
        # Centre the set's box on ours.
        self.shift = ASCENT - ascent

    def copy_into(self, code, target, target_code, what):
        if code not in self.font or not self.font[code].isWorthOutputting():
            fail("%s has no glyph U+%04X for %s" % (self.font.fontname, code, what))
        source = self.font[code]
        self.font.selection.select(code)
        self.font.copy()
        target.selection.select(target_code)
        target.paste()
        glyph = target[target_code]
        if self.shift:
            glyph.transform(psMat.translate(0, self.shift))
        glyph.width = source.width
        return glyph


def uid_for(src, name):
    return hashlib.md5(("%s:%s" % (src, name)).encode("utf-8")).hexdigest()


def main(argv):
    if len(argv) != 7:
        fail("usage: build_icon_font.py <output folder> <fa ttf> <fa css> <entypo ttf> "
             "<elusive ttf> <elusive css>")
    output, fa_ttf, fa_css, entypo_ttf, elusive_ttf, elusive_css = argv[1:]

    entries = icon_glyphs.entries()
    names = [name for name, _, _ in entries]
    if len(set(names)) != len(names):
        fail("a name is listed twice")
    codes = icon_glyphs.assign_codes(names)
    if len(set(codes.values())) != len(codes):
        fail("two names share a code")
    if any(code > 0xFFFF for code in codes.values()):
        fail("a code lies beyond the basic plane")

    fa_codes = css_codes(fa_css, "fa")
    elusive_codes = css_codes(elusive_css, "el")
    sources = {
        "fontawesome": SourceFont(fa_ttf),
        "entypo": SourceFont(entypo_ttf),
        "elusive": SourceFont(elusive_ttf),
    }

    font = fontforge.font()
    font.is_quadratic = False
    font.em = UNITS_PER_EM
    font.ascent = ASCENT
    font.descent = UNITS_PER_EM - ASCENT
    font.familyname = FONT_NAME
    font.fontname = FONT_NAME
    font.fullname = FONT_NAME
    font.weight = "Regular"
    font.encoding = "UnicodeFull"
    font.copyright = ("Icons of Font Awesome by Dave Gandy (SIL OFL 1.1), Entypo by Daniel Bruce "
                      "(SIL OFL 1.1), Elusive Icons by Aristeides Stathopoulos (SIL OFL 1.1); "
                      "the others drawn for the station.")

    glyphs = []
    for name, src, (kind, key) in entries:
        if os.environ.get("ICON_FONT_TRACE"):
            print("glyph", name, file=sys.stderr, flush=True)
        code = codes[name]
        entry = {"uid": uid_for(src, name), "css": name, "code": code, "src": src}
        if kind == "fontawesome":
            if key not in fa_codes:
                fail("Font Awesome has no icon %r for %s" % (key, name))
            glyph = sources["fontawesome"].copy_into(fa_codes[key], font, code, name)
        elif kind == "elusive":
            if key not in elusive_codes:
                fail("Elusive has no icon %r for %s" % (key, name))
            glyph = sources["elusive"].copy_into(elusive_codes[key], font, code, name)
        elif kind == "entypo":
            glyph = sources["entypo"].copy_into(key, font, code, name)
        else:
            if key not in icon_drawings.DRAWINGS:
                fail("no drawing for %s" % name)
            glyph = font.createChar(code)
            try:
                icon_drawings.render(glyph, icon_drawings.DRAWINGS[key])
            except icon_drawings.DrawingError as error:
                fail("the drawing of %s: %s" % (name, error))
            glyph.width = UNITS_PER_EM
            if src == "custom_icons":
                entry["selected"] = True
                entry["svg"] = {"path": icon_drawings.svg_path(glyph, ASCENT), "width": UNITS_PER_EM}
                entry["search"] = [word for word in name.split("-") if word]
        # Named after the icon; renaming clears fontforge's mapping.
        glyph.glyphname = "icon-" + name
        glyph.unicode = code
        if glyph.isWorthOutputting() is False or not len(glyph.foreground):
            fail("the glyph of %s is empty" % name)
        glyphs.append(entry)

    for source in sources.values():
        source.font.close()

    fonts_folder = output
    config_folder = os.path.join(output, "fontello")
    os.makedirs(config_folder, exist_ok=True)

    ttf = os.path.join(fonts_folder, "fontello.ttf")
    with quiet():
        font.generate(ttf[:-len(".ttf")] + ".partial.ttf", flags=("opentype", "omit-instructions"))
    font.close()

    config = {
        "name": FONT_NAME,
        "css_prefix_text": "icon-",
        "css_use_suffix": False,
        "hinting": True,
        "units_per_em": UNITS_PER_EM,
        "ascent": ASCENT,
        "glyphs": glyphs,
    }
    config_file = os.path.join(config_folder, "config.json")
    with open(config_file + ".part", "w", encoding="utf-8") as stream:
        json.dump(config, stream, indent=2)
        stream.write("\n")

    # Both appear whole, the font last: a build cut short is redone.
    os.replace(config_file + ".part", config_file)
    os.replace(ttf[:-len(".ttf")] + ".partial.ttf", ttf)


main(sys.argv)
