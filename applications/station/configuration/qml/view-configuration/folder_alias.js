.pragma library

// The rules of the folder editor: which alias names a folder may take, and
// when the part of the form that belongs to its type is complete.

// Letters, digits, "_" and "-", from 1 to 16 characters: the name is also
// the mount point of a share and the key of the synchronisation.
var aliasPattern = /^[a-zA-Z0-9_-]{1,16}$/

var emptyAliasError = "PopupFolderSelect_Alias_name_cannot_be_empty"
var duplicateAliasError = "PopupFolderSelect_Duplicate_alias"

/*
 * Checks the alias name `text` of a folder that had `originalAlias` when the
 * editor opened (empty for a new folder); `isAvailable(name)` tells whether
 * no other folder has that name. Answers { "valid": bool, "error": id }: the
 * error is the translation id to show, empty for a valid name and for a
 * malformed one (the field only turns red).
 */
function checkAlias(text, originalAlias, isAvailable) {
    var name = text === undefined || text === null ? "" : String(text)
    if (name === "")
        return { "valid": false, "error": emptyAliasError }
    if (!aliasPattern.test(name))
        return { "valid": false, "error": "" }
    var original = originalAlias === undefined || originalAlias === null ? "" : String(originalAlias)
    if (original !== "" && name.toLowerCase() === original.toLowerCase())
        return { "valid": true, "error": "" }
    if (isAvailable(name))
        return { "valid": true, "error": "" }
    return { "valid": false, "error": duplicateAliasError }
}

/*
 * Whether the share fields are complete: the server, the login and the
 * shared folder always; the password unless the folder already is a share
 * whose stored password an empty field keeps. The domain is optional.
 */
function isShareComplete(server, login, password, sharedFolder, passwordStored) {
    function filled(value) {
        return value !== undefined && value !== null && String(value).trim() !== ""
    }
    return filled(server) && filled(login) && filled(sharedFolder) && (passwordStored || filled(password))
}

// The row of `model` (a list of maps) whose `key` member equals `value`; -1 when none.
function indexOfRow(model, key, value) {
    if (!model)
        return -1
    for (var i = 0; i < model.length; ++i) {
        if (model[i] && model[i][key] === value)
            return i
    }
    return -1
}
