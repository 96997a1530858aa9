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

    // Not show(): that would hide the window's own show(), with which the
    // client opens its tool windows.
    function showPage(loader) {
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
                    root.showPage(runningPage)
                    startPage.active = false
                }
                onSignalLogButtonClicked: {
                    root.returnTo = "HxStart"
                    runningPage.active = false
                    endPage.active = false
                    root.showPage(logPage)
                    startPage.active = false
                }
            }
        }
        Loader {
            id: runningPage
            objectName: "runningPage"
            active: false
            sourceComponent: HxOn {
                onSignalLotteryButtonClicked: root.showPage(endPage)
                onSignalCancelButtonClicked: root.showPage(startPage)
            }
        }
        Loader {
            id: endPage
            objectName: "endPage"
            active: false
            sourceComponent: HxEnd {
                onSignalLogButtonClicked: {
                    root.returnTo = "HxEnd"
                    root.showPage(logPage)
                }
                onSignalLotteryAgainButtonClicked: {
                    runningPage.active = false
                    logPage.active = false
                    root.showPage(startPage)
                }
                onSignalCloseButtonClicked: root.close()
            }
        }
        Loader {
            id: logPage
            objectName: "logPage"
            active: false
            sourceComponent: HxLog {
                onSignalReturnButtonClicked: root.showPage(root.returnTo === "HxStart" ? startPage : endPage)
                onSignalCloseButtonClicked: root.close()
            }
        }
    }
}
