import QtQuick 2.12

// The running true/false question: rows "yes" and "no".
HxChoiceQuestionStart {
    judge: true
    yesText: qsTr("yes")
    noText: qsTr("no")
}
