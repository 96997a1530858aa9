import QtQuick 2.12
import QtQuick.Window 2.12
import QtQuick.Controls 2.5
import HxQuick.Controls 1.0
import HxQuick.LuckyDraw 1.0

// The lucky draw window: start, running draw, its winners and the room's
// history, one page at a time. Each opening is a new window, starting on the
// start page.
HxToolWindow {
    id: root
    property var studentList: []
    property string returnTo: "HxStart"
    readonly property Item currentPage: pages.currentItem ? pages.currentItem.item : null

    width: 315
    fixedHeight: 243 + HxStyle.titleBarHeight
    titleText: qsTr("lucky draw")
    onStudentListChanged: HxKernel.studentList = studentList
    Component.onCompleted: HxKernel.studentList = studentList

    function show(loader) {
        loader.active = true
        pages.currentIndex = loader.SwipeView.index
    }

    SwipeView {
        id: pages
        objectName: "pages"
        anchors.fill: parent
        interactive: false
        clip: true

        Loader {
            id: startPage
            objectName: "startPage"
            sourceComponent: HxStart {
                onSignalStartButtonClicked: {
                    endPage.active = false
                    logPage.active = false
                    runningPage.active = true
                    runningPage.item.winnerCount = winnerCount
                    runningPage.item.startTimer()
                    root.show(runningPage)
                    startPage.active = false
                }
                onSignalLogButtonClicked: {
                    root.returnTo = "HxStart"
                    runningPage.active = false
                    endPage.active = false
                    root.show(logPage)
                    startPage.active = false
                }
            }
        }
        Loader {
            id: runningPage
            objectName: "runningPage"
            active: false
            sourceComponent: HxOn {
                onSignalLotteryButtonClicked: root.show(endPage)
                onSignalCancelButtonClicked: root.show(startPage)
            }
        }
        Loader {
            id: endPage
            objectName: "endPage"
            active: false
            sourceComponent: HxEnd {
                onSignalLogButtonClicked: {
                    root.returnTo = "HxEnd"
                    root.show(logPage)
                }
                onSignalLotteryAgainButtonClicked: {
                    runningPage.active = false
                    logPage.active = false
                    root.show(startPage)
                }
                onSignalCloseButtonClicked: root.close()
            }
        }
        Loader {
            id: logPage
            objectName: "logPage"
            active: false
            sourceComponent: HxLog {
                onSignalReturnButtonClicked: root.show(root.returnTo === "HxStart" ? startPage : endPage)
                onSignalCloseButtonClicked: root.close()
            }
        }
    }
}
