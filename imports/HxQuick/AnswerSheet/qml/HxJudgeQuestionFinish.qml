import QtQuick 2.12

// The ended true/false question.
HxChoiceQuestionFinish {
}
