import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.ImageViewer 1.0
import RkQmlImage 1.0

// The picture pane: one picture from disk or object storage, zoomed,
// rotated and dragged inside a flickable view; page buttons and the tool bar
// show for 3 s after a picture loaded, then while the mouse is near them.
Rectangle {
    id: root
    property var pathList: []
    property int count: 0
    property int currentIndex: -1
    // The local file URL or the remote URL shown; also the proposed save name.
    property string currentPicture: ""
    property bool imageLoaded: false
    property bool controlsByDefault: true
    property real zoom: 1
    property real minZoom: 0.1
    property real maxZoom: 5
    property real zoomStep: 0.1
    // True while the zoom is the fit, not one the viewer chose: the fit then
    // follows the view's size (a picture can be ready before the hidden
    // window has its size, which would fit it to a view of no height).
    property bool zoomIsFit: false
    property int angle: 0
    readonly property bool quarterTurned: Math.abs(angle) % 180 === 90
    readonly property real scaledWidth: (quarterTurned ? image.height : image.width) * zoom
    readonly property real scaledHeight: (quarterTurned ? image.width : image.height) * zoom
    readonly property alias image: image
    readonly property alias view: view
    readonly property alias toolBar: toolBar
    readonly property alias previousButton: previousButton
    readonly property alias nextButton: nextButton
    readonly property alias saveDialog: saveDialog

    color: "#484d5c"

    // A picture that is not shown: no picture, or one past the size bound.
    property bool refused: false
    // The path whose download is awaited before it is shown.
    property string downloading: ""

    HxImageHandler {
        id: handler
        onPictureDownloaded: {
            if (path !== root.downloading)
                return
            root.downloading = ""
            if (ok)
                root.showLocal(path, handler.getLocalPicture(path))
            else
                root.refused = true
        }
    }

    // Pictures are decoded from the disk only, at a size read from their
    // header first (a remote one once its download is there): anyone in the
    // room names them.
    function setImageSource(path) {
        resetView()
        refused = false
        downloading = ""
        var local = handler.getLocalPicture(path)
        if (local !== "") {
            currentPicture = local
            showLocal(path, local)
        } else {
            currentPicture = handler.getRemotePicture(path)
            image.source = ""
            downloading = path
            handler.downLoadPicture(path)
        }
    }

    function showLocal(path, url) {
        var size = handler.pictureSize(path)
        if (url === "" || size.width <= 0) {
            image.source = ""
            refused = true
            return
        }
        image.sourceSize = size
        image.source = url
    }

    function fit() {
        zoomIsFit = true
        if (view.width <= 0 || view.height <= 0 || image.implicitWidth <= 0 || image.implicitHeight <= 0)
            return
        zoom = Math.min(view.width / image.implicitWidth, view.height / image.implicitHeight, 1)
        minZoom = zoom
        toolBar.imageRatio = 100 * zoom
    }

    function resetView() {
        angle = 0
        minZoom = 0.1
        maxZoom = 5
        zoomStep = 0.1
        fit()
    }

    // The point at the view's centre stays in place when the picture is
    // larger than the view.
    function setZoom(value) {
        zoomIsFit = false
        var previous = zoom
        var x = view.contentX
        var y = view.contentY
        zoom = value
        if (scaledWidth > view.width)
            view.contentX = (view.width / 2 + x) * value / previous - view.width / 2
        if (scaledHeight > view.height)
            view.contentY = (view.height / 2 + y) * value / previous - view.height / 2
        view.returnToBounds()
        toolBar.imageRatio = 100 * zoom
    }

    function zoomIn() {
        setZoom(Math.min(zoom * (1 + zoomStep), maxZoom))
    }

    function zoomOut() {
        setZoom(Math.max(zoom * (1 - zoomStep), minZoom))
    }

    function defaultSize() {
        setZoom(1)
    }

    function rotateLeft() {
        if (angle === -360)
            angle = 0
        angle -= 90
    }

    function rotateRight() {
        if (angle === 360)
            angle = 0
        angle += 90
    }

    function showPrevious() {
        if (currentIndex > 0) {
            currentIndex -= 1
            setImageSource(pathList[currentIndex])
        }
    }

    function showNext() {
        if (currentIndex < count - 1) {
            currentIndex += 1
            setImageSource(pathList[currentIndex])
        }
    }

    // The local path of a "file:" URL: the whole path after the scheme and
    // the empty host, decoded ("file:///home/a%20b.png" is "/home/a b.png").
    function localPath(url) {
        return decodeURIComponent(url.toString().replace(/^file:\/\/(localhost)?/, ""))
    }

    function save() {
        saveDialog.open()
    }

    Flickable {
        id: view
        objectName: "view"
        anchors.fill: parent
        clip: true
        flickableDirection: Flickable.HorizontalAndVerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        onWidthChanged: if (root.zoomIsFit && root.imageLoaded) root.fit()
        onHeightChanged: if (root.zoomIsFit && root.imageLoaded) root.fit()
        contentWidth: frame.width
        contentHeight: frame.height
        ScrollBar.horizontal: ScrollBar { id: horizontalBar; active: verticalBar.active }
        ScrollBar.vertical: ScrollBar { id: verticalBar; active: horizontalBar.active }

        Item {
            id: frame
            width: Math.max(view.width, root.scaledWidth)
            height: Math.max(view.height, root.scaledHeight)

            Image {
                id: image
                objectName: "image"
                anchors.centerIn: parent
                cache: false
                asynchronous: true
                fillMode: Image.PreserveAspectFit
                scale: root.zoom
                rotation: root.angle
                onStatusChanged: {
                    if (status === Image.Ready) {
                        root.imageLoaded = true
                        root.fit()
                        hideTimer.start()
                    }
                }
            }
        }
    }

    MouseArea {
        id: viewArea
        objectName: "viewArea"
        anchors.fill: view
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        cursorShape: view.contentWidth > view.width || view.contentHeight > view.height ? Qt.SizeAllCursor
                                                                                       : Qt.ArrowCursor
        onWheel: {
            if (wheel.angleDelta.y > 0)
                root.zoomIn()
            else
                root.zoomOut()
        }
    }

    BusyIndicator {
        objectName: "busyIndicator"
        anchors.centerIn: parent
        running: image.status === Image.Loading || root.downloading !== ""
    }

    Text {
        id: statusText
        objectName: "statusText"
        anchors.centerIn: parent
        visible: image.status === Image.Error || root.refused
        text: qsTr("image load fail")
        color: "white"
        font.family: HxStyle.cmsFontFamily
        font.pixelSize: 16
    }

    Timer {
        id: hideTimer
        interval: 3000
        onTriggered: root.controlsByDefault = false
    }

    HxToolButton {
        id: previousButton
        objectName: "previousButton"
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        buttonWidth: 60
        buttonHeight: 60
        buttonImage: "../icons/page/pageleft.svg"
        visible: root.count > 1
        isEnabled: root.currentIndex !== 0 && root.count > 1
        toolTipText: root.currentIndex === 0 ? qsTr("already the first") : (root.currentIndex + 1) + "/" + root.count
        opacity: root.imageLoaded && (root.controlsByDefault || containsMouse
                                      || (viewArea.containsMouse && viewArea.mouseX < 100)) ? 0.6 : 0
        Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.Linear } }
        onSignalToolButtonClicked: root.showPrevious()
    }

    HxToolButton {
        id: nextButton
        objectName: "nextButton"
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        buttonWidth: 60
        buttonHeight: 60
        buttonImage: "../icons/page/pageright.svg"
        visible: root.count > 1
        isEnabled: root.currentIndex !== root.count - 1 && root.count > 1
        toolTipText: root.currentIndex === root.count - 1 ? qsTr("already the last")
                                                         : (root.currentIndex + 1) + "/" + root.count
        opacity: root.imageLoaded && (root.controlsByDefault || containsMouse
                                      || (viewArea.containsMouse && viewArea.mouseX > viewArea.width - 100)) ? 0.6 : 0
        Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.Linear } }
        onSignalToolButtonClicked: root.showNext()
    }

    HxToolBar {
        id: toolBar
        objectName: "toolBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        opacity: root.imageLoaded && (root.controlsByDefault || containsMouse
                                      || (viewArea.containsMouse && viewArea.mouseY > viewArea.height * 2 / 3)) ? 0.6 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.Linear } }
        onSignalOpenSaveDialog: root.save()
        onSignalZoomIn: root.zoomIn()
        onSignalZoomOut: root.zoomOut()
        onSignalDefaultSize: root.defaultSize()
        onSignalleftRotation: root.rotateLeft()
        onSignalRightRotation: root.rotateRight()
    }

    HxFileSaveDialog {
        id: saveDialog
        objectName: "saveDialog"
        title: qsTr("save image")
        folder: standardPaths.pictures
        filename: root.currentPicture
        nameFilters: ["Image Files(*.jpg *.png)"]
        onAccepted: {
            var target = root.localPath(fileUrl)
            image.grabToImage(function(result) {
                if (!result.saveToFile(target))
                    console.warn("image not saved:", target)
            })
        }
    }
}
