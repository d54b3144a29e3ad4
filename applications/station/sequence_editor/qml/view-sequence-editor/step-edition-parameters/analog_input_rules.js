.pragma library

// The arithmetic of the analog input step: a raw channel value x is shown
// as A·x + B, limits are kept raw, and 32767 / -32767 stand for "no limit".

var noUpperLimit = 32767
var noLowerLimit = -32767

// The text a decimal field accepts: an optional minus sign, digits, an
// optional point.
var decimalPattern = /^-?[0-9]*\.?[0-9]*$/

// A shown value: two significant digits between 0 and 1, three decimals
// otherwise.
function roundShown(value) {
    var digits = value > 0 && value < 1 ? Math.pow(10, 1 - Math.floor(Math.log10(value))) : 1000
    return Math.round(value * digits) / digits
}

// The raw value x as the operator sees it.
function shown(x, a, b) {
    return roundShown(a * x + b)
}

// The raw value of a value v typed in shown units; NaN when A is 0, which
// has no inverse.
function raw(v, a, b) {
    if (a === 0 || !isFinite(a))
        return NaN
    return (v - b) / a
}

// The number a decimal text stands for, or NaN for an empty or partial
// text ("", "-", ".").
function parseDecimal(text) {
    var value = String(text === undefined || text === null ? "" : text)
    if (!decimalPattern.test(value) || !/[0-9]/.test(value))
        return NaN
    return Number(value)
}

function isNoLower(rawValue) {
    return rawValue <= noLowerLimit
}

function isNoUpper(rawValue) {
    return rawValue >= noUpperLimit
}

// The limits compared as shown: no lower limit is minus infinity and no
// upper limit plus infinity, whatever the sign of A.
function shownLower(rawValue, a, b) {
    return isNoLower(rawValue) ? -Infinity : shown(rawValue, a, b)
}

function shownUpper(rawValue, a, b) {
    return isNoUpper(rawValue) ? Infinity : shown(rawValue, a, b)
}

function limitsInOrder(lowerRaw, upperRaw, a, b) {
    return shownLower(lowerRaw, a, b) <= shownUpper(upperRaw, a, b)
}

// The text of a limit field: empty for no limit.
function lowerText(rawValue, a, b) {
    return isNoLower(rawValue) ? "" : String(shown(rawValue, a, b))
}

function upperText(rawValue, a, b) {
    return isNoUpper(rawValue) ? "" : String(shown(rawValue, a, b))
}
