import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0

// The face picker: pages of faces, page dots and the wheel to turn pages.
Popup {
    id: root
    property bool isNoAutoClose: false
    property int totallCount: 48
    property int onePageCount: 28
    readonly property int pageCount: onePageCount >= totallCount ? 1 : Math.ceil(totallCount / onePageCount)
    readonly property alias currentPage: swipe.currentIndex
    signal signalInsertFace(string path)

    visible: true
    width: 254
    height: 162
    padding: 0
    closePolicy: isNoAutoClose ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: HxShadowBox { color: "white"; elevation: 2; radius: 4 }

    contentItem: Item {
        SwipeView {
            id: swipe
            objectName: "facePages"
            anchors.fill: parent
            clip: true
            Repeater {
                model: root.pageCount
                delegate: Item {
                    readonly property int first: index * root.onePageCount
                    readonly property int last: Math.min((index + 1) * root.onePageCount, root.totallCount)
                    readonly property int faceCount: last - first
                    GridView {
                        objectName: "facePage" + index
                        anchors.fill: parent
                        anchors.margins: 8
                        interactive: false
                        cellWidth: 34
                        cellHeight: 34
                        model: parent.faceCount
                        delegate: Rectangle {
                            readonly property string path: "qrc:/HxQuick/ChatRoom/1.0/icons/emoji/face_"
                                                           + (first + index) + ".png"
                            objectName: "face_" + (first + index)
                            width: 34
                            height: 34
                            radius: 4
                            color: faceMouse.containsMouse ? "lightgray" : "transparent"
                            Image {
                                anchors.centerIn: parent
                                width: 20
                                height: 20
                                source: parent.path
                            }
                            MouseArea {
                                id: faceMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: {
                                    root.signalInsertFace(parent.path)
                                    root.close()
                                }
                            }
                        }
                    }
                }
            }
        }
        PageIndicator {
            objectName: "pageDots"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 3
            anchors.horizontalCenter: parent.horizontalCenter
            count: swipe.count
            currentIndex: swipe.currentIndex
            interactive: true
            onCurrentIndexChanged: swipe.currentIndex = currentIndex
            delegate: Rectangle {
                implicitWidth: 6
                implicitHeight: 6
                radius: 3
                color: "gray"
                opacity: index === swipe.currentIndex ? 0.95 : pressed ? 0.7 : 0.25
                Behavior on opacity { OpacityAnimator { duration: 100 } }
            }
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            onWheel: swipe.currentIndex = wheel.angleDelta.y > 0 ? 0 : Math.min(1, swipe.count - 1)
        }
    }
}
