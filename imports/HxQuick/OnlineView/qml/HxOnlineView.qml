import QtQuick 2.12
import QtQuick.Layouts 1.12
import QtWebEngine 1.8
import QtWebChannel 1.0
import HxQuick.Whiteboard 1.0

// The current document under the host's whiteboard: page pictures that
// scroll, or a presentation's conversion page, each with one whiteboard
// layer per page over it.
Item {
    id: root
    property var provider: null
    property var editView: null
    property var toolView: null
    property Component backgrounpItem: null
    property real coursewareHeight: 0
    property bool isWeb: true
    signal updateImageY(var yValue)
    signal slidingPages(var direction)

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
        objectName: "onlineViewStack"
        anchors.fill: parent

        Loader {
            clip: true
            sourceComponent: root.backgrounpItem
        }

        ListView {
            id: docsList
            objectName: "docsList"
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
            objectName: "onlineDoc" + index
            width: ListView.view.width
            height: ListView.view.height
            readonly property var info: modelData
            readonly property bool isCurrent: root.provider !== null && index === root.provider.currentIndex
            readonly property Item picture: contentLoader.item && !info.needCacheUrl ? contentLoader.item.picture : null

            // Everything the host's views show follows the current document.
            function attach() {
                if (!isCurrent)
                    return
                if (root.editView)
                    root.editView.itemView = itemView
                if (root.toolView)
                    root.toolView.itemView = itemView
                itemView.visible = true
                showViews(info.count > 0)
                itemView.currentIndex = info.currentIndex
            }
            function showViews(shown) {
                if (root.editView)
                    root.editView.visible = shown
                if (root.toolView)
                    root.toolView.visible = shown
            }
            function update() {
                if (!isCurrent) {
                    itemView.visible = false
                    return
                }
                attach()
                if (!info.needCacheUrl) {
                    root.isWeb = false
                    root.coursewareHeight = picture ? picture.height : 0
                    scroll(0)
                } else {
                    root.isWeb = true
                    root.coursewareHeight = contentLoader.height
                    root.updateImageY(0)
                }
            }
            // One step of 60 pixels towards either end, never past it.
            function scroll(rotation) {
                if (!picture)
                    return
                var minY = contentLoader.height - picture.height
                var y = picture.y
                if (rotation > 0) {
                    if (y <= -60)
                        y += 60
                    else if (y < 0)
                        y = 0
                } else if (rotation < 0) {
                    if (y >= minY + 60)
                        y -= 60
                    else if (minY < y)
                        y = minY
                } else {
                    y = 0
                }
                picture.y = y
                root.coursewareHeight = picture.height
                root.updateImageY(y)
            }
            function fitPicture(shown) {
                var picture = shown || doc.picture
                if (!picture || picture.status !== Image.Ready || picture.implicitWidth <= 0)
                    return
                picture.width = contentLoader.width
                picture.height = contentLoader.width / picture.implicitWidth * picture.implicitHeight
                picture.y = 0
                if (isCurrent) {
                    root.coursewareHeight = picture.height
                    root.updateImageY(0)
                }
            }

            onIsCurrentChanged: update()
            onHeightChanged: {
                itemView.fit()
                update()
            }
            onWidthChanged: fitPicture()

            Connections {
                target: doc.info
                function onCurrentIndexChanged() {
                    if (doc.isCurrent)
                        doc.attach()
                }
                function onCountChanged() {
                    if (!doc.isCurrent)
                        return
                    doc.attach()
                    itemView.reserve(doc.info.count)
                }
            }
            Connections {
                target: root.toolView
                ignoreUnknownSignals: true
                function onWheel(wheel) {
                    if (doc.isCurrent && !root.isWeb)
                        doc.scroll(wheel.angleDelta.y)
                }
            }
            Connections {
                target: root
                function onSlidingPages(direction) {
                    if (!doc.isCurrent)
                        return
                    if (direction === "up")
                        doc.scroll(120)
                    else if (direction === "down")
                        doc.scroll(-120)
                }
                function onUpdateImageY(yValue) {
                    if (!doc.isCurrent)
                        return
                    itemView.y = yValue
                    if (root.editView)
                        root.editView.y = yValue
                }
            }

            Loader {
                id: contentLoader
                anchors.fill: parent
                sourceComponent: doc.info.needCacheUrl ? webComponent : pictureComponent
                onLoaded: doc.fitPicture()
            }

            Component {
                id: pictureComponent

                Rectangle {
                    property alias picture: picture
                    color: "#393a3d"
                    clip: true

                    Image {
                        id: picture
                        objectName: "pagePicture"
                        x: 0
                        source: root.provider ? root.provider.fileUrl(doc.info.imageSource) : ""
                        fillMode: Image.PreserveAspectFit
                        onStatusChanged: doc.fitPicture(picture)
                    }
                }
            }

            Component {
                id: webComponent

                Item {
                    id: web
                    enabled: false

                    QtObject {
                        id: bridge
                        objectName: "docsBridge"
                        WebChannel.id: "docsBridge"
                        property int currentIndex: 0
                        property bool getIndex: false
                        signal indexChanged(bool isAdd)
                        function animateTimer() {
                            indexTimer.restart()
                        }
                        onCurrentIndexChanged: doc.info.currentIndex = currentIndex
                    }
                    Timer {
                        id: indexTimer
                        interval: 200
                        onTriggered: bridge.getIndex = !bridge.getIndex
                    }
                    Connections {
                        target: doc.info
                        function onAnimationIndexChanged(isAdd) {
                            bridge.indexChanged(isAdd)
                        }
                    }
                    WebChannel {
                        id: channel
                        registeredObjects: [bridge]
                    }
                    Loader {
                        anchors.fill: parent
                        anchors.margins: -1
                        active: doc.info.active
                        sourceComponent: WebEngineView {
                            objectName: "conversionPage"
                            webChannel: channel
                            url: doc.info.active ? doc.info.cacheUrl : ""
                            userScripts: [
                                WebEngineScript {
                                    name: "QWebChannel"
                                    sourceUrl: "qrc:/qtwebchannel/qwebchannel.js"
                                    injectionPoint: WebEngineScript.DocumentCreation
                                    worldId: WebEngineScript.MainWorld
                                },
                                WebEngineScript {
                                    name: "docsBridge"
                                    injectionPoint: WebEngineScript.DocumentReady
                                    worldId: WebEngineScript.MainWorld
                                    sourceCode: "new QWebChannel(qt.webChannelTransport, function(channel) {"
                                        + " var bridge = channel.objects.docsBridge;"
                                        + " bridge.indexChanged.connect(function(isAdd) {"
                                        + "  if (isAdd) mivonNextPage(); else mivonPrePage();"
                                        + "  bridge.animateTimer();"
                                        + " });"
                                        + " bridge.getIndexChanged.connect(function() {"
                                        + "  bridge.currentIndex = mivonCurPage();"
                                        + " });"
                                        + "});"
                                }
                            ]
                            onLoadingChanged: {
                                if (loadRequest.status === WebEngineView.LoadSucceededStatus) {
                                    runJavaScript("document.body.innerText;", function(text) {
                                        if (String(text).indexOf("furl") > 0)
                                            root.provider.canShow = false
                                    })
                                } else if (loadRequest.status === WebEngineView.LoadFailedStatus) {
                                    root.provider.canShow = false
                                }
                            }
                        }
                    }
                }
            }

            HxWhiteboardItemView {
                id: itemView
                objectName: "whiteboardItemView"
                x: 0
                y: 0
                clip: true
                width: parent.width
                editView: root.editView
                toolView: root.toolView
                visible: doc.isCurrent
                onHeightChanged: {
                    if (doc.isCurrent && root.editView)
                        root.editView.height = height
                }
                // Set, not bound: the height reaches the host's edit view,
                // whose changes must not come back here while it is written.
                function fit() {
                    height = root.coursewareHeight > 0 ? root.coursewareHeight : doc.height
                }
                Connections {
                    target: root
                    function onCoursewareHeightChanged() { itemView.fit() }
                }
                Component.onCompleted: {
                    fit()
                    reserve(doc.info.count)
                    currentIndex = 0
                    doc.update()
                }
            }
        }
    }
}
