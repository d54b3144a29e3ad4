.pragma library
.import App 1.0 as App

// The checks a user input step makes of the operator's entry: the kinds of
// alphanumeric condition and the regular expression each one stands for.

var conditionKinds = ["starts", "ends", "equals", "contains", "mask", "regex"]

// The expression `text` made literal: every character other than an ASCII
// letter, digit or underscore is preceded by a backslash (a NUL becomes
// "\0"), as QRegularExpression::escape() does. An operator typing "12.5" or
// "A+" means those characters, not a pattern.
function escapeLiteral(text) {
    var result = ""
    for (var i = 0; i < text.length; ++i) {
        var c = text.charAt(i)
        var code = text.charCodeAt(i)
        if (code === 0) {
            result += "\\0"
        } else if ((c >= "a" && c <= "z") || (c >= "A" && c <= "Z") || (c >= "0" && c <= "9") || c === "_") {
            result += c
        } else {
            result += "\\" + c
            // A character beyond the basic plane keeps its two halves together.
            if (code >= 0xD800 && code <= 0xDBFF && i < text.length - 1)
                result += text.charAt(++i)
        }
    }
    return result
}

// The pattern of a mask, for the whole entry (the station's mask rules:
// "A" a letter, "0" a digit, "?" any character, "*" any text, every other
// character itself); "" for an empty mask.
function maskPattern(mask) {
    return App.TextMask.anchoredPattern(mask)
}

// The regular expression of the condition `kind` on the expression `text`;
// "" for an empty expression or an unknown kind. A regex is taken as typed.
function conditionPattern(kind, text) {
    var s = text === undefined || text === null ? "" : String(text)
    if (s === "")
        return ""
    switch (kind) {
    case "starts":
        return "^(" + escapeLiteral(s) + ".*)"
    case "ends":
        return "(.*" + escapeLiteral(s) + ")$"
    case "equals":
        return "^(" + escapeLiteral(s) + ")$"
    case "contains":
        return "^(.*" + escapeLiteral(s) + ".*)$"
    case "mask":
        return maskPattern(s)
    case "regex":
        return s
    }
    return ""
}

// The stored record of a new or edited condition.
function conditionRecord(uuid, kind, text) {
    return {
        "id": uuid,
        "condition": kind,
        "validator": kind,
        "subString": text,
        "reg_string": conditionPattern(kind, text),
        "label": kind + ": " + text
    }
}

// The stored "actions" of a step as an array of plain objects: the JSON
// text a form wrote, or an array; null when nothing readable is stored.
function storedActions(node) {
    if (!node)
        return null
    var data = node.nodeData
    if (!data || !data.hasOwnProperty("actions"))
        return null
    var value = data["actions"]
    if (Array.isArray(value))
        return value
    if (typeof value !== "string" || value === "")
        return null
    try {
        var parsed = JSON.parse(value)
        return Array.isArray(parsed) ? parsed : null
    } catch (e) {
        return null
    }
}
