import QtQuick 2.12

// Who answered "yes" and who "no".
HxChoiceQuestionDetail {
}
