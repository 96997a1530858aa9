import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import HxQuick.Controls 1.0
import HxQuick.Whiteboard 1.0

// Over the current document: the page bar at the bottom right and the
// thumbnail column at the left, which the teacher can close and widen.
Item {
    id: root
    property var provider: null
    property Component backgrounpItem: null
    property int extraGap: 0
    property bool itemActive: false
    signal togglePages(var direction)

    function updateStack() {
        stack.currentIndex = (!provider || provider.count === 0 || !provider.canShow) ? 0 : 1
    }

    Component.onCompleted: updateStack()
    onProviderChanged: updateStack()

    Connections {
        target: root.provider
        ignoreUnknownSignals: true
        function onCountChanged() { root.updateStack() }
        function onCanShowChanged() { root.updateStack() }
        function onCurrentIndexChanged() { docsList.showCurrent() }
    }

    StackLayout {
        id: stack
        objectName: "onlineToolStack"
        anchors.fill: parent

        Loader {
            clip: true
            sourceComponent: root.backgrounpItem
        }

        ListView {
            id: docsList
            objectName: "toolDocsList"
            interactive: false
            clip: true
            model: root.provider ? root.provider.docsInfos : null
            // Every document stays built, so a switch shows it at once.
            function holdAll() {
                cacheBuffer = Math.max(0, count * height)
            }
            highlightMoveDuration: 0
            delegate: docDelegate

            function showCurrent() {
                if (!root.provider)
                    return
                currentIndex = root.provider.currentIndex
                positionViewAtIndex(root.provider.currentIndex, ListView.Beginning)
            }
            onContentHeightChanged: showCurrent()
            onCountChanged: {
                holdAll()
                showCurrent()
            }
            onHeightChanged: holdAll()
        }
    }

    Component {
        id: docDelegate

        Item {
            id: doc
            objectName: "toolDoc" + index
            width: ListView.view.width
            height: ListView.view.height
            readonly property var info: modelData
            readonly property bool isCurrent: root.provider !== null && index === root.provider.currentIndex
            readonly property bool canPrevious: info.currentIndex > 0
            readonly property bool canNext: info.currentIndex < info.count - 1
            readonly property bool busy: columnScrollBar.active || columnScrollBar.pressed || resizeArea.pressed
                                         || resizeArea.containsMouse

            onBusyChanged: if (isCurrent) root.itemActive = busy
            onIsCurrentChanged: if (isCurrent) root.itemActive = busy

            Connections {
                target: root
                function onTogglePages(direction) {
                    if (!doc.isCurrent)
                        return
                    if (direction === "previous" && doc.canPrevious)
                        doc.info.previousPage()
                    else if (direction === "next" && doc.canNext)
                        doc.info.nextPage()
                }
            }

            // The page bar ------------------------------------------------
            Row {
                id: pageBar
                objectName: "pageBar"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 10 + root.extraGap
                height: 44

                HxOnlinePageCell {
                    objectName: "previousCell"
                    label: qsTr("Previous page")
                    icon: "qrc:/res/leftArrow.svg"
                    clickable: doc.canPrevious
                    roundLeft: true
                    onClicked: doc.info.previousPage()
                }
                HxOnlinePageCell {
                    objectName: "pageNumberCell"
                    label: qsTr("Page number")
                    clickable: false
                    passive: true
                    Text {
                        objectName: "pageNumberText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 6
                        text: (doc.info.currentIndex + 1) + "/" + doc.info.count
                        font.family: HxStyle.cmsFontFamily
                        font.pixelSize: 14
                        color: HxStyle.textColor
                    }
                }
                HxOnlinePageCell {
                    objectName: "nextCell"
                    label: qsTr("Next page")
                    icon: "qrc:/res/rightArrow.svg"
                    clickable: doc.canNext
                    roundRight: true
                    onClicked: doc.info.nextPage()
                }
            }

            // The thumbnail column ----------------------------------------
            Rectangle {
                id: column
                objectName: "thumbnailColumn"
                property real openWidth: 200
                property bool resizing: false
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.bottomMargin: root.extraGap
                width: doc.info.isShowPreview ? openWidth : 0
                clip: true
                color: "transparent"
                Behavior on width {
                    enabled: !column.resizing
                    HxValueAnimation {}
                }

                Rectangle {
                    anchors.fill: parent
                    color: HxStyle.primaryText
                    opacity: 0.7
                }
                MouseArea {
                    id: columnHover
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.NoButton
                }

                Rectangle {
                    id: loadingCard
                    objectName: "loadingCard"
                    visible: doc.info.count === 0 || thumbnails.count === 0
                    x: 10
                    y: 10
                    width: column.width - 20
                    height: 102
                    color: "#ffffff"
                    AnimatedImage {
                        objectName: "loadingAnimation"
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 22
                        width: 30
                        height: 30
                        source: "qrc:/res/loading.gif"
                        playing: loadingCard.visible
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 20
                        text: qsTr("thumbnail loading...")
                        font.family: HxStyle.cmsFontFamily
                        font.pixelSize: 12
                        color: HxStyle.accentBgColor
                    }
                }

                ListView {
                    id: thumbnails
                    objectName: "thumbnailList"
                    anchors.fill: parent
                    anchors.topMargin: 10
                    anchors.bottomMargin: 10
                    spacing: 10
                    clip: true
                    visible: !loadingCard.visible
                    model: doc.info.pageInfos
                    currentIndex: doc.info.currentIndex
                    highlightMoveDuration: 0
                    ScrollBar.vertical: ScrollBar {
                        id: columnScrollBar
                        active: columnHover.containsMouse || pressed
                    }
                    delegate: Item {
                        id: thumb
                        objectName: "thumbnail" + index
                        readonly property bool current: index === doc.info.currentIndex
                        width: column.width
                        height: column.openWidth * 9 / 16

                        Rectangle {
                            id: box
                            objectName: "thumbnailBox"
                            x: 10
                            width: column.width - 20
                            height: parent.height
                            color: "transparent"
                            border.width: thumb.current ? 2 : 0
                            border.color: HxStyle.primaryColor

                            Image {
                                id: thumbImage
                                objectName: "thumbnailImage"
                                anchors.fill: parent
                                anchors.margins: 2
                                asynchronous: true
                                fillMode: Image.PreserveAspectFit
                                // Decoded at the size shown: a page picture is
                                // far larger than its thumbnail.
                                sourceSize: Qt.size(Math.max(1, Math.ceil(column.openWidth - 24)),
                                                    Math.max(1, Math.ceil(thumb.height - 4)))
                                source: doc.info.active && root.provider ? root.provider.fileUrl(modelData.name) : ""
                            }
                            Rectangle {
                                objectName: "thumbnailBadge"
                                height: 20
                                width: Math.max(30, badgeText.contentWidth + 12)
                                color: thumb.current ? HxStyle.primaryColor : "#cccccc"
                                Text {
                                    id: badgeText
                                    anchors.centerIn: parent
                                    text: index + 1
                                    font.family: HxStyle.cmsFontFamily
                                    font.pixelSize: 14
                                    color: HxStyle.textColor
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: {
                                    doc.info.fromThumbnail = true
                                    doc.info.currentIndex = index
                                }
                            }
                        }
                    }
                }

                MouseArea {
                    id: resizeArea
                    objectName: "thumbnailResizeHandle"
                    property real pressX: 0
                    x: column.width - 2
                    width: 4
                    height: parent.height
                    enabled: doc.info.isShowPreview
                    hoverEnabled: true
                    cursorShape: Qt.SizeHorCursor
                    onPressed: {
                        pressX = mouse.x
                        column.resizing = true
                    }
                    onReleased: column.resizing = false
                    onCanceled: column.resizing = false
                    onPositionChanged: {
                        if (!pressed)
                            return
                        var wanted = column.openWidth + mouse.x - pressX
                        if (wanted > 120 && wanted < 360)
                            column.openWidth = wanted
                    }
                }
            }

            Rectangle {
                id: toggle
                objectName: "thumbnailToggle"
                anchors.left: column.right
                anchors.verticalCenter: column.verticalCenter
                width: 16
                height: 32
                radius: 4
                color: Qt.rgba(0, 0, 0, 0.5)

                HxColorIcon {
                    anchors.centerIn: parent
                    width: 12
                    height: 12
                    source: doc.info.isShowPreview ? "qrc:/res/thumbnailLeft.svg" : "qrc:/res/thumbnailRight.svg"
                    color: toggleArea.containsMouse && !column.resizing ? HxStyle.primaryColor : HxStyle.textColor
                }
                MouseArea {
                    id: toggleArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: doc.info.isShowPreview = !doc.info.isShowPreview
                }
                HxToolTip {
                    objectName: "thumbnailToggleTip"
                    x: toggle.width + 4
                    y: (toggle.height - height) / 2
                    visible: toggleArea.containsMouse
                    text: doc.info.isShowPreview ? qsTr("Close Thumbnail View") : qsTr("Open Thumbnail View")
                }
            }
        }
    }
}
