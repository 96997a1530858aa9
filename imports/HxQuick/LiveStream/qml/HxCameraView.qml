import QtQuick 2.12
import QtMultimedia 5.9

// The local camera's picture. Without a camera it stays empty and says why
// in the log.
Item {
    id: root

    Camera {
        id: camera
        imageProcessing.whiteBalanceMode: CameraImageProcessing.WhiteBalanceFlash
        exposure.exposureCompensation: -1.0
        exposure.exposureMode: Camera.ExposurePortrait
        flash.mode: Camera.FlashRedEyeReduction
        onError: console.warn("HxCameraView: camera error", errorCode, errorString)
        Component.onCompleted: {
            if (availability !== Camera.Available)
                console.warn("HxCameraView: no camera available, availability", availability)
        }
    }

    VideoOutput {
        anchors.fill: parent
        focus: false
        source: camera
    }
}
