import HxTest.SortFilter 1.0

// The people list of a live room: whoever is on a call first, then raised
// hands in the order they went up, then everybody else by name; a search
// field narrows it down.
HxSortFilterProxyModel {
    id: root

    property string searchText: ""

    sourceModel: people
    filters: RegExpFilter {
        roleName: "modelData.userName"
        pattern: ".*" + root.searchText + ".*"
        caseSensitivity: Qt.CaseInsensitive
    }
    sorters: [
        RoleSorter { roleName: "modelData.isCall"; sortOrder: Qt.DescendingOrder },
        RoleSorter { roleName: "modelData.isHandsup"; sortOrder: Qt.DescendingOrder },
        ExpressionSorter {
            roleNames: ["modelData.isHandsup", "modelData.handsupTime"]
            expression: modelLeft.isHandsup === 1 && modelRight.isHandsup === 1
                        && modelLeft.handsupTime < modelRight.handsupTime
        },
        StringSorter { roleName: "modelData.userName"; locale: Qt.locale("en_US") }
    ]
}
