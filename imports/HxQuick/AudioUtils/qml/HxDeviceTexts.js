.pragma library

// The device lists and the figures of the audio-utility pages, kept apart
// from the pages so that the rules read in one place.

// The names of a device model (rowCount(), value(i)): the selected one first,
// then every other in the model's order; empty while none is selected.
function deviceList(model, selected) {
    if (!model || !selected)
        return []
    var names = [selected]
    var count = model.rowCount()
    for (var i = 0; i < count; ++i) {
        var name = model.value(i)
        if (name !== selected)
            names.push(name)
    }
    return names
}

// Camera entries {deviceId, deviceName}: the selected camera first, named
// "default" until it is found among the available ones.
function cameraList(cameras, selectedId) {
    if (!selectedId)
        return []
    var first = { deviceId: selectedId, deviceName: "default" }
    var rest = []
    for (var i = 0; i < cameras.length; ++i) {
        var camera = cameras[i]
        if (camera.deviceId === selectedId)
            first = { deviceId: camera.deviceId, deviceName: camera.deviceName }
        else
            rest.push({ deviceId: camera.deviceId, deviceName: camera.deviceName })
    }
    return [first].concat(rest)
}

// Bytes per second as "156Kb/s" or "1.53Mb/s".
function bandwidthText(bytesPerSecond) {
    var kbits = bytesPerSecond * 8 / 1024
    if (kbits < 1024)
        return kbits.toFixed(0) + "Kb/s"
    return (kbits / 1024).toFixed(2) + "Mb/s"
}

// Megabytes as whole "M" below 1024, else "G" with two decimals.
function megabytesText(mb) {
    if (mb < 1024)
        return Math.floor(mb) + "M"
    return (mb / 1024).toFixed(2) + "G"
}

// The level of a meter (0 to 1) as the number the 20 bars compare with.
function levelOf(db) {
    return Math.floor(db * 100)
}

// A slider's value as the percentage of its range.
function percentOf(value, from, to) {
    if (to === from)
        return 0
    return Math.round((value - from) / (to - from) * 100)
}
