.pragma library

// The stream window's network grade from the push state ("Best", "Good",
// "Poor") and its system grade from the monitor's percentages.
function networkGrade(activePush, width, height, fps) {
    if (!activePush)
        return "Best"
    if (width === 1280 && height === 720)
        return fps < 12 ? "Poor" : fps < 30 ? "Good" : "Best"
    if (width === 1278 && height === 718)
        return fps < 8 ? "Poor" : fps < 14 ? "Good" : "Best"
    if ((width === 960 && height === 540) || (width === 640 && height === 360))
        return fps < 6 ? "Poor" : fps < 10 ? "Good" : "Best"
    return "Best"
}

function gradeColor(grade) {
    return grade === "Poor" ? "#de3b38" : grade === "Good" ? "#ffbf42" : "#8ac923"
}

function systemFine(cpu, ram, disk) {
    return cpu < 80 && ram < 80 && disk < 90
}
