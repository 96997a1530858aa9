import QtQuick 2.15

// Stands in for the course documents until the online-view module is built:
// it counts what was loaded and always can show it.
QtObject {
    id: root
    property int count: 0
    property bool canShow: true
    property var documents: []
    signal loadingNotCompleted()

    function load(path, link, name, number) {
        documents = documents.concat([{ "path": path, "link": link, "name": name, "number": number }])
        count = documents.length
    }
    function removeCurrentDoc() {
        if (documents.length === 0)
            return
        documents = documents.slice(0, documents.length - 1)
        count = documents.length
    }
}
