.pragma library

// Variables in edited texts: a name between "{{" and the next "}}", both
// tags included. The editors treat a variable as one atomic character: the
// cursor never rests inside one, a selection always covers whole variables
// and a deletion next to one removes it whole. Ranges are objects
// { start, end } with end one past the last "}".

var startTag = "{{"
var endTag = "}}"

// Every variable of the text, from left to right. An opening tag without a
// closing one after it ends the scan: it is plain text.
function variables(text) {
    var found = []
    if (!text)
        return found
    var from = 0
    for (;;) {
        var start = text.indexOf(startTag, from)
        if (start < 0)
            break
        var close = text.indexOf(endTag, start + startTag.length)
        if (close < 0)
            break
        var end = close + endTag.length
        found.push({ "start": start, "end": end })
        from = end
    }
    return found
}

// The variable the cursor position lies strictly inside (between its
// first and last character), or null. A cursor right before "{{" or right
// after "}}" is outside.
function isCursorInVariable(text, position) {
    var all = variables(text)
    for (var i = 0; i < all.length; ++i) {
        if (all[i].start < position && position < all[i].end)
            return all[i]
    }
    return null
}

// The variable holding the character at index, or null.
function variableAtCharacter(text, index) {
    var all = variables(text)
    for (var i = 0; i < all.length; ++i) {
        if (all[i].start <= index && index < all[i].end)
            return all[i]
    }
    return null
}

// The selection grown to cover every variable it overlaps. The ends may be
// given in either order; the result keeps that order, so that a selection
// made from right to left stays anchored on its right end. An empty
// selection is returned as given.
function expandSelectionToIncludeVariables(text, start, end) {
    var low = Math.min(start, end)
    var high = Math.max(start, end)
    if (low === high)
        return { "start": start, "end": end }
    var all = variables(text)
    for (var i = 0; i < all.length; ++i) {
        if (all[i].start < high && all[i].end > low) {
            low = Math.min(low, all[i].start)
            high = Math.max(high, all[i].end)
        }
    }
    return start <= end ? { "start": low, "end": high } : { "start": high, "end": low }
}

// The text with the selection replaced by the variable "{{insert}}". With
// insertSpace, a space goes before it when the text before is not empty
// and does not end in a space, and one after it when the text after does
// not begin with one. Returns { text, cursor }, the cursor right after
// what was inserted.
function composeNewText(text, insert, selStart, selEnd, insertSpace) {
    text = text || ""
    var low = Math.max(0, Math.min(selStart, selEnd, text.length))
    var high = Math.min(text.length, Math.max(selStart, selEnd))
    var before = text.substring(0, low)
    var after = text.substring(high)
    var inserted = startTag + insert + endTag
    if (insertSpace) {
        if (before.length > 0 && before.charAt(before.length - 1) !== " ")
            inserted = " " + inserted
        if (after.charAt(0) !== " ")
            inserted = inserted + " "
    }
    return { "text": before + inserted + after, "cursor": before.length + inserted.length }
}

// The variable that Backspace (forward false) or Delete (forward true)
// would cut into at a cursor without selection, or null.
function variableNextTo(text, cursor, forward) {
    return variableAtCharacter(text, forward ? cursor : cursor - 1)
}

// What Backspace (forward false) or Delete (forward true) does at a cursor
// without selection when the character it removes belongs to a variable:
// the whole variable goes. Returns { text, cursor }, or null when no
// variable is concerned (the editor's own deletion applies).
function removeVariableNextTo(text, cursor, forward) {
    var variable = variableNextTo(text, cursor, forward)
    if (!variable)
        return null
    return { "text": text.substring(0, variable.start) + text.substring(variable.end),
             "cursor": variable.start }
}

// The position one character from position in the direction (-1 or +1),
// jumping over a variable as a whole.
function stepOverVariables(text, position, direction) {
    var next = Math.max(0, Math.min(text.length, position + (direction < 0 ? -1 : 1)))
    var variable = isCursorInVariable(text, next)
    if (variable)
        return direction < 0 ? variable.start : variable.end
    return next
}
