import QtQuick 2.12

// Nine white bars that bounce while a sound plays; bars 1, 3, 7 and 9 move
// against the others.
Row {
    id: root

    property bool animRuning: false

    height: 17
    spacing: 2

    Rectangle {
        id: bar0
        anchors.verticalCenter: parent.verticalCenter
        width: 2
        height: 4
        color: "white"
    }
    Rectangle {
        id: bar1
        anchors.verticalCenter: parent.verticalCenter
        width: 2
        height: 11
        color: "white"
    }
    Rectangle {
        id: bar2
        anchors.verticalCenter: parent.verticalCenter
        width: 2
        height: 4
        color: "white"
    }
    Rectangle {
        id: bar3
        anchors.verticalCenter: parent.verticalCenter
        width: 3
        height: 11
        color: "white"
    }
    Rectangle {
        id: bar4
        anchors.verticalCenter: parent.verticalCenter
        width: 2
        height: 17
        color: "white"
    }
    Rectangle {
        id: bar5
        anchors.verticalCenter: parent.verticalCenter
        width: 2
        height: 11
        color: "white"
    }
    Rectangle {
        id: bar6
        anchors.verticalCenter: parent.verticalCenter
        width: 2
        height: 4
        color: "white"
    }
    Rectangle {
        id: bar7
        anchors.verticalCenter: parent.verticalCenter
        width: 3
        height: 12
        color: "white"
    }
    Rectangle {
        id: bar8
        anchors.verticalCenter: parent.verticalCenter
        width: 2
        height: 4
        color: "white"
    }

    ParallelAnimation {
        running: root.animRuning
        loops: Animation.Infinite
        onStopped: {
            bar0.height = 4
            bar1.height = 11
            bar2.height = 4
            bar3.height = 11
            bar4.height = 17
            bar5.height = 11
            bar6.height = 4
            bar7.height = 12
            bar8.height = 4
        }

        SequentialAnimation {
            NumberAnimation {
                target: bar0
                property: "height"
                from: 4
                to: 12
                duration: 255
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bar1
                property: "height"
                from: 11
                to: 4
                duration: 255
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bar2
                property: "height"
                from: 4
                to: 12
                duration: 255
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bar3
                property: "height"
                from: 11
                to: 4
                duration: 255
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bar4
                property: "height"
                from: 17
                to: 4
                duration: 255
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bar5
                property: "height"
                from: 11
                to: 4
                duration: 255
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bar6
                property: "height"
                from: 4
                to: 12
                duration: 255
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bar7
                property: "height"
                from: 12
                to: 4
                duration: 255
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bar8
                property: "height"
                from: 4
                to: 12
                duration: 255
                easing.type: Easing.InOutSine
            }
        }
        SequentialAnimation {
            NumberAnimation {
                target: bar0
                property: "height"
                from: 17
                to: 4
                duration: 255
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bar1
                property: "height"
                from: 4
                to: 11
                duration: 255
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bar2
                property: "height"
                from: 17
                to: 4
                duration: 255
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bar3
                property: "height"
                from: 4
                to: 11
                duration: 255
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bar4
                property: "height"
                from: 4
                to: 17
                duration: 255
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bar5
                property: "height"
                from: 4
                to: 11
                duration: 255
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bar6
                property: "height"
                from: 17
                to: 4
                duration: 255
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bar7
                property: "height"
                from: 4
                to: 12
                duration: 255
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bar8
                property: "height"
                from: 17
                to: 4
                duration: 255
                easing.type: Easing.InOutSine
            }
        }
    }
}
