#pragma once

#include <QQmlExtensionPlugin>
#include <QScopedPointer>

class HxQuickChatRoomPluginPrivate;

// The module HxQuick.ChatRoom 1.0: the chat room window, the singletons
// HxChatKernel and HxShortcutSetting, the chat classes and the sort/filter
// proxy types. Nothing starts until QML reads HxChatKernel.
class HxQuickChatRoomPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)
public:
    explicit HxQuickChatRoomPlugin(QObject *parent = nullptr);
    ~HxQuickChatRoomPlugin() override;

    void registerTypes(const char *uri) override;

private:
    Q_DECLARE_PRIVATE(HxQuickChatRoomPlugin)
    QScopedPointer<HxQuickChatRoomPluginPrivate> d_ptr;
};
