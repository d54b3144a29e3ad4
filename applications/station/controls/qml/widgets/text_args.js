.pragma library

// Fills the placeholders "%1", "%2", … of a translated text with values. A
// text whose translation is missing (the bare identifier, without
// placeholders) gets the values it cannot hold appended after a blank, so
// that a number or name is never lost and QString::arg never complains.
function withArgs(text, values) {
    var result = String(text)
    var missing = []
    for (var i = 0; i < values.length; ++i) {
        var marker = "%" + (i + 1)
        if (result.indexOf(marker) >= 0)
            result = result.split(marker).join(String(values[i]))
        else
            missing.push(String(values[i]))
    }
    return missing.length > 0 ? result + " " + missing.join(" ") : result
}
