import QtQuick 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.OfflinePlayer 1.0
import "../Controls"

// Home: the banners, the recommended lessons and the examination news.
Item {
    id: root
    readonly property var homepage: HxKernel.homepage
    property int bannerState: 0 // 0 nothing yet, 1 served, 2 defaults
    property int topAdsState: 0

    Connections {
        target: root.homepage
        function onDownloadBannersResult(ok) { root.bannerState = ok ? 1 : 2 }
        function onDownloadTopAdsResult(ok) { root.topAdsState = ok ? 1 : 2 }
    }

    HxRaisedButton {
        id: refresh
        anchors.right: parent.right
        anchors.rightMargin: 24
        y: 20
        height: 40
        text: qsTr("Refresh")
        onClicked: root.homepage.downloadAds()
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        anchors.topMargin: 80
        clip: true
        contentWidth: availableWidth
        Column {
            x: 24
            width: scroll.availableWidth - 48
            spacing: 20
            bottomPadding: 24

            HxCard {
                width: parent.width
                titleHeight: 0
                bodyHeight: 195
                // The banner's own hover area: its pictures keep it hovered.
                MouseArea {
                    id: bannerHover
                    anchors.fill: parent
                    anchors.margins: 10
                    hoverEnabled: true
                    acceptedButtons: Qt.NoButton
                    Image {
                        anchors.fill: parent
                        visible: root.bannerState !== 1
                        source: "qrc:/MainWindow/res/banner_default.svg"
                        sourceSize: Qt.size(width, height)
                    }
                    PathView {
                        id: banners
                        objectName: "bannerView"
                        anchors.fill: parent
                        visible: root.bannerState === 1
                        clip: true
                        model: root.homepage.bannerModel
                        pathItemCount: 1
                        preferredHighlightBegin: 0.5
                        preferredHighlightEnd: 0.5
                        highlightRangeMode: PathView.StrictlyEnforceRange
                        path: Path {
                            startX: -banners.width / 2
                            startY: banners.height / 2
                            PathLine { x: banners.width * 1.5; y: banners.height / 2 }
                        }
                        delegate: HxLinkImageItem {
                            width: banners.width
                            height: 175
                            imageUrl: modelData.imageUrl
                            linkUrl: modelData.newsWebkit
                        }
                        Timer {
                            id: bannerTimer
                            interval: 3000
                            repeat: true
                            running: banners.count > 0 && !bannerHover.containsMouse && banners.visible
                                     && root.visible
                            onTriggered: banners.incrementCurrentIndex()
                        }
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 8
                        spacing: 8
                        visible: banners.visible
                        Repeater {
                            model: banners.count
                            Rectangle {
                                width: 12
                                height: 12
                                radius: 6
                                color: banners.currentIndex === index ? "#000000" : "#ffffff"
                                border.color: "#000000"
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: {
                                        banners.currentIndex = index
                                        bannerTimer.restart()
                                    }
                                }
                            }
                        }
                    }
                }
            }

            HxCard {
                width: parent.width
                titleText: qsTr("good Lesson")
                bodyHeight: 140
                Row {
                    x: 24
                    spacing: Math.max(0, (parent.width - 48 - 4 * 240) / 3)
                    visible: root.topAdsState !== 1
                    Repeater {
                        model: 4
                        Image {
                            width: 240
                            height: 110
                            source: "qrc:/MainWindow/res/topad_default" + (index + 1) + ".svg"
                            sourceSize: Qt.size(240, 110)
                        }
                    }
                }
                ListView {
                    x: 24
                    width: parent.width - 48
                    height: 120
                    visible: root.topAdsState === 1
                    orientation: ListView.Horizontal
                    spacing: 16
                    clip: true
                    interactive: count > 4
                    model: root.homepage.topAdsModel
                    delegate: HxLinkImageItem {
                        width: 240
                        height: 120
                        imageUrl: modelData.imageUrl
                        linkUrl: modelData.newsWebkit
                    }
                }
            }

            HxCard {
                width: parent.width
                titleText: qsTr("Examination information")
                bodyHeight: Math.max(150, news.contentHeight + 20)
                ListView {
                    id: news
                    objectName: "newsList"
                    x: 24
                    width: parent.width - 48
                    height: contentHeight
                    interactive: false
                    model: root.homepage.newsModel
                    delegate: Item {
                        width: news.width
                        height: 30
                        HxLinkTextItem {
                            width: Math.min(implicitWidth, parent.width)
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.newsTitle
                            linkUrl: modelData.newsWebkit
                        }
                    }
                }
            }
        }
    }
}
