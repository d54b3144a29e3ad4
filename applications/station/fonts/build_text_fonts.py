"""Builds the TrueType faces of the text family Titillium Web.

Run by fontforge's Python at build time:

    fontforge -quiet -lang=py -script build_text_fonts.py <woff folder> <output folder>

The self-hosting package ships each face as one WOFF file per character
subset. Every face here merges the "latin" and "latin-ext" subsets, so that
Czech, Polish or Hungarian texts render in the same family as English ones,
and is written as "TitilliumWeb-<Face>.ttf" under the one family name
"Titillium Web", told apart by its weight and slant only.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fontforge  # noqa: E402

from fontforge_quiet import quiet  # noqa: E402

FAMILY = "Titillium Web"

# Face name, weight class, italic.
FACES = [
    ("ExtraLight", 200, False),
    ("ExtraLightItalic", 200, True),
    ("Light", 300, False),
    ("LightItalic", 300, True),
    ("Regular", 400, False),
    ("Italic", 400, True),
    ("SemiBold", 600, False),
    ("SemiBoldItalic", 600, True),
    ("Bold", 700, False),
    ("BoldItalic", 700, True),
    ("Black", 900, False),
]

SUBSETS = ("latin", "latin-ext")


def style_name(face):
    """"SemiBoldItalic" -> "SemiBold Italic", "Italic" -> "Italic"."""
    if face.endswith("Italic") and face != "Italic":
        return face[:-len("Italic")] + " Italic"
    return face


def build_face(woff_folder, output_folder, face, weight, italic):
    slant = "italic" if italic else "normal"
    sources = [os.path.join(woff_folder, "titillium-web-%s-%d-%s.woff" % (subset, weight, slant))
               for subset in SUBSETS]
    for source in sources:
        if not os.path.isfile(source):
            sys.exit("build_text_fonts: %s is missing (run scripts/install-deps)" % source)

    with quiet():
        font = fontforge.open(sources[0])
        for source in sources[1:]:
            # Glyphs already in the font are kept; the subset only adds the
            # characters the first one lacks.
            font.mergeFonts(source)

    style = style_name(face)
    font.familyname = FAMILY
    font.fontname = "TitilliumWeb-" + face
    font.fullname = FAMILY + " " + style
    font.weight = style.replace(" Italic", "") if face not in ("Regular", "Italic") else "Regular"
    font.os2_weight = weight
    # Names as a font menu reads them: one family, the face as the style.
    for name_id in ("Family", "SubFamily", "Fullname", "Preferred Family", "Preferred Styles"):
        font.appendSFNTName("English (US)", name_id, "")
    font.appendSFNTName("English (US)", "Family", FAMILY)
    font.appendSFNTName("English (US)", "SubFamily", style)
    font.appendSFNTName("English (US)", "Fullname", font.fullname)
    font.appendSFNTName("English (US)", "Preferred Family", FAMILY)
    font.appendSFNTName("English (US)", "Preferred Styles", style)

    target = os.path.join(output_folder, "TitilliumWeb-%s.ttf" % face)
    partial = target[:-len(".ttf")] + ".partial.ttf"
    with quiet():
        font.generate(partial, flags=("opentype", "omit-instructions"))
    font.close()
    # Never leave a half-written face where the resources pick it up.
    os.replace(partial, target)


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: build_text_fonts.py <woff folder> <output folder>")
    woff_folder, output_folder = argv[1], argv[2]
    os.makedirs(output_folder, exist_ok=True)
    for face, weight, italic in FACES:
        build_face(woff_folder, output_folder, face, weight, italic)


main(sys.argv)
