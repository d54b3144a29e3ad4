.pragma library

// The rules the step forms share to read the topology and the sequence:
// a tool's channels, the channels a form may offer, and the steps list.

// The channel records of the tool `toolName`, as the workplace (its
// controller) tells them: [{id, name, value: [{id, value}]}].
function toolChannels(workplace, toolName) {
    if (!workplace || !toolName)
        return []
    var channels = workplace.getToolChannels(toolName)
    return Array.isArray(channels) ? channels : []
}

// The value of the attribute `attributeId` of a channel record, or undefined.
function channelAttribute(channel, attributeId) {
    var attributes = channel && Array.isArray(channel.value) ? channel.value : []
    for (var i = 0; i < attributes.length; ++i) {
        if (attributes[i] && attributes[i].id === attributeId)
            return attributes[i].value
    }
    return undefined
}

// The name of the channel `channelId` of the tool, or "" when it has none.
function channelName(workplace, toolName, channelId) {
    var channels = toolChannels(workplace, toolName)
    for (var i = 0; i < channels.length; ++i) {
        if (channels[i] && channels[i].id === channelId)
            return channels[i].name !== undefined ? String(channels[i].name) : ""
    }
    return ""
}

// The channels of the tool whose "type" attribute is `type` and that are
// linked, as choices {text: name, value: identifier}.
function qualifyingChannels(workplace, toolName, type) {
    var choices = []
    var channels = toolChannels(workplace, toolName)
    for (var i = 0; i < channels.length; ++i) {
        var channel = channels[i]
        if (!channel || channelAttribute(channel, "type") !== type)
            continue
        if (!workplace.isToolChannelLinked(toolName, channel.id))
            continue
        choices.push({ "text": String(channel.name), "value": channel.id })
    }
    return choices
}

// The same, read from a tool entry of a tools model (its
// getParameter("channels") and isChannelLinked()).
function qualifyingChannelsOfTool(tool, type) {
    var choices = []
    if (!tool)
        return choices
    var channels = tool.getParameter("channels")
    channels = Array.isArray(channels) ? channels : []
    for (var i = 0; i < channels.length; ++i) {
        var channel = channels[i]
        if (!channel || channelAttribute(channel, "type") !== type || !tool.isChannelLinked(channel.id))
            continue
        choices.push({ "text": String(channel.name), "value": channel.id })
    }
    return choices
}

// The steps map of the editor (UUID to identifier) as choices
// {text: identifier, value: UUID}, in the map's key order.
function stepChoices(steps) {
    var choices = []
    if (!steps)
        return choices
    var keys = Object.keys(steps)
    for (var i = 0; i < keys.length; ++i)
        choices.push({ "text": String(steps[keys[i]]), "value": keys[i] })
    return choices
}

// The names of the tools of a tools model (the first row stands for no
// tool and gives ""), read through its item(i) and length.
function toolNames(model) {
    var names = []
    if (!model)
        return names
    var count = model.length !== undefined ? model.length : 0
    for (var i = 0; i < count; ++i) {
        var tool = model.item(i)
        names.push(tool && tool.name !== undefined && tool.name !== null ? String(tool.name) : "")
    }
    return names
}
