import QtQuick 2.12
import HxQuick.ChatRoom 1.0

// The chat room window; its boards come with the window itself.
Item {
}
