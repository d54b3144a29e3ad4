.pragma library
.import App 1.0 as App

// The barcode validators of the station: how a validator the user writes
// (a mask or a regular expression) becomes the pattern that scanned codes
// are checked against, what is stored for it, and how the answer of a test
// against an example value reads.

var Mask = "mask"
var RegEx = "regex"

// The pattern of a mask, unanchored (the station's mask rules: "A" a
// letter, "0" a digit, "?" any character, "*" any text, every other
// character itself).
function maskToPattern(mask) {
    return App.TextMask.pattern(mask)
}

// The pattern of a validator text of a type: a regular expression as it
// stands, a mask translated; empty for an empty text.
function buildPattern(type, text) {
    if (!text)
        return ""
    return type === RegEx ? text : maskToPattern(text)
}

// The serial number's settings: the whole code must match.
function serialNumberSettings(type, text) {
    return {
        "serialNumberValidator": type,
        "serialNumberSubString": text,
        "serialNumber": text ? "^" + buildPattern(type, text) + "$" : ""
    }
}

// The sequence identifier's settings: the pattern is looked for within the
// code, so it is not anchored.
function sequenceIdSettings(type, text) {
    return {
        "sequenceIDValidator": type,
        "sequenceIDSubString": text,
        "sequenceID": buildPattern(type, text)
    }
}

// The pattern a serial number's test uses: the stored one, or any code
// when there is no validator.
function serialNumberTestPattern(type, text) {
    return text ? serialNumberSettings(type, text)["serialNumber"] : ".*"
}

// The pattern a sequence identifier's test uses.
function sequenceIdTestPattern(type, text) {
    return text ? buildPattern(type, text) : "^.*$"
}

// The groups of a test's answer, "Match found" then ";" and each captured
// group, group 0 first; null when nothing matched.
function matchedGroups(answer) {
    var text = answer === undefined || answer === null ? "" : String(answer)
    var parts = text.split(";")
    if (parts[0] !== "Match found")
        return null
    return parts.slice(1)
}

// What a sequence identifier's match shows after the output label: group
// 0, and " + " with what follows it in the tested value when something does.
function sequenceIdOutput(groups, value) {
    var whole = groups.length > 0 ? groups[0] : ""
    var position = value.indexOf(whole)
    var rest = position < 0 ? "" : value.substring(position + whole.length)
    return rest ? whole + " + " + rest : whole
}
