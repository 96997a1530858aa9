import QtQuick 2.12
import QtQuick.Controls 2.5

// The course list, and above it at most one lesson page.
StackView {
    id: root
    initialItem: HxInitialPage {}

    function goBack() {
        if (depth > 1)
            pop()
    }
    function open(courseId) {
        if (depth === 1)
            push(lessonPage, { courseId: courseId })
    }

    Component {
        id: lessonPage
        HxCatalogPage {}
    }
}
