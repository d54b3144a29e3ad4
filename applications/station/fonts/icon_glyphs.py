"""The names of the icon font "fontello_glyph" and where each glyph comes from.

The screens reach an icon by name only ("icon-" + name). Each name belongs
to an icon set (the "src" of its entry in config.json). Where the set is a
packaged font, the entry names the glyph of that font which means the same;
the others are drawn here (icon_drawings.py).
"""

# Codes kept from the station's earlier icon font, so that texts which hold
# the character itself still show the same icon.
FIXED_CODES = {
    "ok": 0xE82C,
    "cancel": 0xE834,
    "cog": 0xE842,
    "trash": 0x27,
    "search": 0xF50D,
    "user-plus": 0x21,
    "caliper": 0xE82F,
}

# Every other glyph gets the next free code from here on.
FIRST_CODE = 0xE800

# Font Awesome 4.7 (Debian's fonts-font-awesome): our name -> its css name.
FONTAWESOME = [
    ("search", "search"), ("user", "user"), ("user-plus", "user-plus"),
    ("user-times", "user-times"), ("users", "users"), ("picture", "picture-o"),
    ("camera", "camera"), ("th-list", "th-list"), ("ok", "check"),
    ("ok-circled", "check-circle"), ("cancel", "times"), ("plus", "plus"),
    ("minus", "minus"), ("info-circled", "info-circle"), ("lock", "lock"),
    ("lock-open-alt", "unlock-alt"), ("eye", "eye"), ("eye-off", "eye-slash"),
    ("download", "download"), ("upload", "upload"), ("download-cloud", "cloud-download"),
    ("upload-cloud", "cloud-upload"), ("edit", "pencil-square-o"), ("print", "print"),
    ("cancel-circled", "times-circle"), ("location", "map-marker"),
    ("direction", "location-arrow"), ("trash", "trash"), ("doc", "file-o"),
    ("docs", "files-o"), ("folder-empty", "folder-o"), ("folder-open-empty", "folder-open-o"),
    ("menu", "bars"), ("cog", "cog"), ("cogs", "cogs"), ("wrench", "wrench"),
    ("sliders", "sliders"), ("login", "sign-in"), ("logout", "sign-out"), ("block", "ban"),
    ("zoom-in", "search-plus"), ("zoom-out", "search-minus"), ("cw", "repeat"),
    ("ccw", "undo"), ("arrows-cw", "refresh"), ("play", "play"), ("stop", "stop"),
    ("pause", "pause"), ("to-end", "step-forward"), ("to-end-alt", "fast-forward"),
    ("inbox", "inbox"), ("wifi", "wifi"), ("off", "power-off"), ("toggle-off", "toggle-off"),
    ("toggle-on", "toggle-on"), ("check", "check-square-o"), ("check-empty", "square-o"),
    ("circle", "circle"), ("circle-empty", "circle-o"), ("fork", "code-fork"),
    ("floppy", "floppy-o"), ("sitemap", "sitemap"), ("cube", "cube"), ("cubes", "cubes"),
    ("eraser", "eraser"), ("database", "database"), ("hourglass-0", "hourglass-o"),
    ("hourglass-1", "hourglass-start"), ("hourglass-2", "hourglass-half"),
    ("hourglass-3", "hourglass-end"), ("hourglass", "hourglass"), ("hashtag", "hashtag"),
    ("bluetooth", "bluetooth"), ("doc-text", "file-text-o"), ("doc-text-inv", "file-text"),
    ("keyboard", "keyboard-o"), ("calendar", "calendar"), ("clock", "clock-o"),
    ("play-circled", "play-circle"), ("target", "crosshairs"), ("history", "history"),
    ("globe-america", "globe"), ("ellipsis-vert", "ellipsis-v"), ("ellipsis", "ellipsis-h"),
    ("qrcode", "qrcode"), ("barcode", "barcode"), ("book", "book"),
    ("dot-circled", "dot-circle-o"), ("sort", "sort"), ("sort-down", "sort-desc"),
    ("sort-up", "sort-asc"), ("sort-alt-up", "sort-amount-asc"),
    ("sort-alt-down", "sort-amount-desc"), ("linux", "linux"), ("hand-grab", "hand-rock-o"),
    ("hand-paper", "hand-paper-o"), ("hand-pointer", "hand-pointer-o"),
    ("industry", "industry"), ("map-pin", "map-pin"), ("map-inv", "map"), ("map", "map-o"),
    ("usb", "usb"), ("microchip", "microchip"), ("registered", "registered"),
    ("clone", "clone"), ("filter", "filter"), ("file-image", "file-image-o"),
    ("file-pdf", "file-pdf-o"), ("link-ext", "external-link"), ("unlink", "chain-broken"),
    ("link", "link"), ("attach", "paperclip"), ("pin", "thumb-tack"), ("tag", "tag"),
    ("bookmark", "bookmark"), ("bookmark-empty", "bookmark-o"), ("export", "share-square-o"),
    ("rss", "rss"), ("down-big", "arrow-down"), ("left-big", "arrow-left"),
    ("right-big", "arrow-right"), ("up-big", "arrow-up"), ("angle-left", "angle-left"),
    ("angle-right", "angle-right"), ("angle-up", "angle-up"), ("angle-down", "angle-down"),
    ("angle-double-left", "angle-double-left"), ("angle-double-right", "angle-double-right"),
    ("angle-double-up", "angle-double-up"), ("angle-double-down", "angle-double-down"),
    ("scissors", "scissors"), ("paste", "clipboard"), ("hdd", "hdd-o"),
    ("language", "language"), ("copyright", "copyright"), ("calc", "calculator"),
    ("pause-circle", "pause-circle"), ("stop-circle", "stop-circle"),
    ("address-card", "address-card"), ("mail", "envelope"), ("tags", "tags"),
    ("file-archive", "file-archive-o"), ("file-video", "file-video-o"),
    ("file-code", "file-code-o"), ("volume-off", "volume-off"), ("volume-down", "volume-down"),
    ("volume-up", "volume-up"), ("chart-bar", "bar-chart"), ("chart-area", "area-chart"),
    ("chart-pie", "pie-chart"), ("tasks", "tasks"), ("bug", "bug"),
    ("sort-name-up", "sort-alpha-asc"), ("sort-name-down", "sort-alpha-desc"),
    ("sort-number-up", "sort-numeric-asc"), ("sort-number-down", "sort-numeric-desc"),
    ("gauge", "tachometer"), ("spinner", "spinner"), ("terminal", "terminal"), ("at", "at"),
    ("battery-1", "battery-quarter"), ("battery-2", "battery-half"),
    ("battery-3", "battery-three-quarters"), ("battery-4", "battery-full"),
    ("battery-0", "battery-empty"), ("mouse-pointer", "mouse-pointer"),
    ("calendar-plus", "calendar-plus-o"), ("calendar-minus", "calendar-minus-o"),
    ("calendar-times", "calendar-times-o"), ("calendar-check", "calendar-check-o"),
    ("bell", "bell-o"), ("bell-alt", "bell"), ("bell-off", "bell-slash"),
    ("bell-off-empty", "bell-slash-o"), ("lock-open", "unlock"),
    ("comment-empty", "comment-o"), ("comment", "comment"), ("magic", "magic"),
    ("code", "code"), ("money", "money"), ("commenting-filled", "commenting"),
    ("commenting", "commenting-o"), ("low-vision", "low-vision"), ("diamond", "diamond"),
    ("anchor", "anchor"), ("resize-full-diag", "expand"), ("resize-small-diag", "compress"),
    ("resize-vertical-line", "arrows-v"), ("resize-horizontal-line", "arrows-h"),
    ("move-cross", "arrows"), ("resize-full-cross", "arrows-alt"), ("doc-inv", "file"),
    ("file-audio", "file-audio-o"), ("video", "film"), ("th", "th"), ("th-large", "th-large"),
    ("info", "info"), ("to-start", "step-backward"), ("to-start-alt", "fast-backward"),
    ("fast-fw", "forward"), ("fast-bw", "backward"), ("eject", "eject"),
    ("down", "caret-down"), ("left", "caret-left"), ("right", "caret-right"),
    ("up", "caret-up"), ("mute", "microphone-slash"), ("mic", "microphone"),
    ("circle-thin", "circle-thin"), ("circle-notch", "circle-o-notch"),
    ("trash-empty", "trash-o"), ("videocam", "video-camera"), ("box", "archive"),
    ("cloud", "cloud"), ("ticket", "ticket"), ("credit-card", "credit-card"), ("key", "key"),
    ("windows", "windows"), ("android", "android"), ("creative-commons", "creative-commons"),
    ("recycle", "recycle"), ("crop", "crop"), ("text-height", "text-height"),
    ("align-left", "align-left"), ("align-center", "align-center"),
    ("align-right", "align-right"), ("tablet", "tablet"), ("desktop", "desktop"),
    ("font", "font"), ("television", "television"), ("text-width", "text-width"),
    ("bold", "bold"), ("italic", "italic"), ("tint", "tint"), ("server", "server"),
    ("list-alt", "list-alt"), ("apple", "apple"), ("level-up", "level-up"),
    ("level-down", "level-down"), ("exchange", "exchange"), ("shield", "shield"),
    ("indent-left", "outdent"), ("indent-right", "indent"), ("list", "list"),
    ("align-justify", "align-justify"), ("underline", "underline"),
    ("strike", "strikethrough"), ("list-numbered", "list-ol"), ("paragraph", "paragraph"),
    ("newspaper", "newspaper-o"), ("brush", "paint-brush"),
    ("object-ungroup", "object-ungroup"), ("object-group", "object-group"),
    ("i-cursor", "i-cursor"), ("puzzle", "puzzle-piece"), ("certificate", "certificate"),
    ("chart-line", "line-chart"), ("flag", "flag"), ("flag-checkered", "flag-checkered"),
    ("flag-empty", "flag-o"), ("folder-open", "folder-open"), ("folder-closed", "folder"),
    ("list-bullet", "list-ul"), ("signal", "signal"), ("sticky-note", "sticky-note-o"),
    ("sticky-note-inv", "sticky-note"), ("down-circled", "arrow-circle-down"),
    ("up-circled", "arrow-circle-up"), ("left-circled", "arrow-circle-left"),
    ("right-circled", "arrow-circle-right"),
]

# Entypo (Debian's fonts-entypo): our name -> the character of that glyph in
# the packaged font, which carries no glyph names.
ENTYPO = [
    ("flow-parallel", 0xE794), ("flow-line", 0xE793), ("flow-tree", 0xE792),
    ("flow-branch", 0xE791), ("flow-cascade", 0xE790), ("login-light", 0xE740),
    ("logout-light", 0xE741), ("home", 0x2302), ("chain", 0x1F517), ("install", 0xE778),
    ("info-italic", 0x2139), ("info-italic-circled", 0xE705), ("alert", 0x26A0),
    ("publish", 0xE74D), ("gauge-light", 0xE7A2), ("network", 0xE776),
    ("traffic-cone", 0xE7A3), ("tools", 0x2692), ("download-doc", 0x1F4E5),
    ("upload-doc", 0x1F4E4), ("erase", 0x232B), ("down-open", 0xE75C),
    ("left-open", 0xE75D), ("right-open", 0xE75E), ("up-open", 0xE75F),
    ("down-dir", 0x25BE), ("left-dir", 0x25C2), ("right-dir", 0x25B8), ("up-dir", 0x25B4),
    ("down-bold", 0xE4B0), ("right-bold", 0xE4AE), ("up-bold", 0xE4AF),
    ("left-bold", 0xE4AD), ("target-light", 0x1F3AF), ("palette", 0x1F3A8),
    ("forward", 0x27A6), ("reply", 0xE712), ("quote", 0x275E), ("archive", 0xE738),
    ("paper-plane", 0xE79B), ("share", 0xE73C), ("help", 0x2753), ("help-circled", 0xE704),
]

# Elusive (Debian's fonts-elusive-icons): our name -> its css name.
ELUSIVE = [("doc-new", "file-new"), ("globe", "globe"), ("fontsize", "fontsize")]

# Sets without a packaged font, and the station's own drawings: drawn here.
TYPICONS = [
    "doc-add", "doc-remove", "doc-empty", "attention", "attention-filled", "warning-empty",
    "warning", "sort-numeric", "sort-alphabet", "text", "clipboard", "folder", "folder-add",
    "folder-delete",
]
ICONIC = [
    "layers", "resize-full", "resize-full-light", "resize-small", "resize-small-light",
    "resize-vertical", "move", "resize-horizontal", "equalizer", "hash", "share-light", "split",
    "layers-alt", "arrow-curved", "loop", "undo",
]
MODERNPICS = ["wrench-hammer", "stop-octagonal", "th-small"]
MFGLABS = ["ruler"]
CUSTOM = [
    "frame-template-css", "frame-template-fll", "frame-template-rss", "frame-template-sbs",
    "frame-template-sos", "frame-template-ssc", "frame-template-ssr", "picking", "analoginput",
    "buttoninput", "digitalinput", "digitalouput", "externaldata", "inputpolling",
    "inputpollingstop", "labelprint", "message", "photoinput", "reportsfusion", "switch",
    "uploadsettings", "userinput", "variablesextractor", "vissage", "tighteningfromdata",
    "file-code-ext", "file-image-ext", "file-pdf-ext", "redo", "vision", "caliper",
]


def entries():
    """Every glyph in file order: (name, src, where from)."""
    result = []
    result += [(name, "fontawesome", ("fontawesome", css)) for name, css in FONTAWESOME]
    result += [(name, "entypo", ("entypo", code)) for name, code in ENTYPO]
    result += [(name, "typicons", ("drawn", name)) for name in TYPICONS]
    result += [(name, "iconic", ("drawn", name)) for name in ICONIC]
    result += [(name, "modernpics", ("drawn", name)) for name in MODERNPICS]
    result += [(name, "mfglabs", ("drawn", name)) for name in MFGLABS]
    result += [(name, "elusive", ("elusive", css)) for name, css in ELUSIVE]
    result += [(name, "custom_icons", ("drawn", name)) for name in CUSTOM]
    return result


def assign_codes(names):
    """name -> code: the fixed ones, then the next free code in file order."""
    codes = dict(FIXED_CODES)
    used = set(codes.values())
    following = FIRST_CODE
    for name in names:
        if name in codes:
            continue
        while following in used:
            following += 1
        codes[name] = following
        used.add(following)
    return codes
