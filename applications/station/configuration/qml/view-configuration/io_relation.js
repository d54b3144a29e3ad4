.pragma library

// The arithmetic of the I/O launch: the launch inputs, read as one binary
// number, give the code that picks a sequence. Each input carries its bit
// value; only the inputs linked to a device channel ("enabled") count.

// The bit values of the enabled inputs, OR-ed together.
function enabledMask(inputs) {
    var mask = 0
    if (!inputs)
        return mask
    for (var i = 0; i < inputs.length; ++i) {
        var input = inputs[i]
        if (input && input.enabled)
            mask |= inputValue(input)
    }
    return mask
}

// The bit value of an input; 0 for one that has none.
function inputValue(input) {
    var value = input ? Number(input.value) : 0
    return isFinite(value) && value > 0 ? Math.floor(value) : 0
}

// The highest code the table accepts: the mask, or 1 while no input is enabled.
function highestCode(mask) {
    return mask > 0 ? mask : 1
}

// The code a typed text stands for. A text that is no number, or a
// negative one, counts as 0.
function codeOfText(text) {
    var trimmed = String(text === undefined || text === null ? "" : text).trim()
    if (!/^\d+$/.test(trimmed))
        return 0
    return parseInt(trimmed, 10)
}

// Whether a typed text is a code of the table: digits only, from 1 to highest.
function isCodeInRange(text, highest) {
    var trimmed = String(text === undefined || text === null ? "" : text).trim()
    if (!/^\d+$/.test(trimmed))
        return false
    var code = parseInt(trimmed, 10)
    return code >= 1 && code <= highest
}

// Whether the box of an enabled input of bit value `value` is ticked for
// `code`: every bit of the input is in the code and in the mask.
function isInputSet(code, mask, value) {
    return value > 0 && (code & mask & value) === value
}

// The code text of the ticked boxes: the sum of their values, or an
// empty text when none is ticked.
function codeTextOfValues(values) {
    var sum = 0
    for (var i = 0; i < values.length; ++i)
        sum += values[i]
    return sum > 0 ? String(sum) : ""
}
