/*
 * Makes the chat room's C++ classes and its main QML document known to the QML engine under one
 * module uri, all as version 1.0. The engine calls registerTypes() when the module is imported,
 * and types enter in three ways. The two singletons get provider functions that run on first use,
 * row and info types can be named but not created, and the rest can be created freely from QML.
 * Registering builds no objects by itself.
 */
#include "hxquickchatroomplugin.h"

#include "hxactivepusherinfo.h"
#include "hxchatkernel.h"
#include "hxshortcutsetting.h"
#include "hxsortfilterproxymodel.h"

#include "hxannouncementlistviewdata.h"
#include "hxannouncementlistviewhandler.h"
#include "hxanswerlistviewdata.h"
#include "hxanswermessageinterface.h"
#include "hxbanallmessageinterface.h"
#include "hxbanonemessageinterface.h"
#include "hxbanquestionmessageinterface.h"
#include "hxcallmessageinterface.h"
#include "hxcreateannouncementmessageinterface.h"
#include "hxdeleteannouncementmessageinterface.h"
#include "hxdiscusslistviewdata.h"
#include "hxdiscusslistviewhandler.h"
#include "hxexchangemicrophonemessageinterface.h"
#include "hxgetannouncementdata.h"
#include "hxgetbanalldata.h"
#include "hxgetbanquestiondata.h"
#include "hxgetbasetime.h"
#include "hxgetmemberlistdata.h"
#include "hxgetquestiondata.h"
#include "hxgetspeakintervaldata.h"
#include "hxhandsupmessageinterface.h"
#include "hxloginmessageinterface.h"
#include "hxlogoutmessageinterface.h"
#include "hxnicknameupdatemessageinterface.h"
#include "hxoustmessageinterface.h"
#include "hxquestionanswerlistviewhandler.h"
#include "hxquestionlistviewdata.h"
#include "hxquestionmessageinterface.h"
#include "hxspeakintervalmessageinterface.h"
#include "hxstudentlistviewdata.h"
#include "hxstudentlistviewhandler.h"
#include "hxstudentmessageinterface.h"
#include "hxteacherlistviewdata.h"
#include "hxteacherlistviewhandler.h"
#include "hxteachermessageinterface.h"

#include <QQmlEngine>

namespace {

// The reason QML reports when a document tries to create one of the types registered through
// registerInternal().
const char *const internalElement = "Internal Element.";

// The engine calls this on the first use of the singleton, once per engine, and owns the result:
// it is deleted with the engine, so the object gets no parent here.
QObject *shortcutSettingProvider(QQmlEngine *, QJSEngine *)
{
    return new HxShortcutSetting;
}

// Works like the provider above, with one more effect: the kernel enters itself in the list behind
// HxChatKernel::instance(). Each engine that uses the singleton builds its own kernel, and the
// newest one alive is what instance() returns.
QObject *chatKernelProvider(QQmlEngine *, QJSEngine *)
{
    return new HxChatKernel;
}

// For objects that C++ hands to QML, such as the HxActivePusherInfo held by the kernel. QML can
// read their properties and use the type name, but writing the type as an element is an error that
// shows the text above.
template<typename T> void registerInternal(const char *uri, const char *name)
{
    // The registration wants a QString reason, so the plain char constant is converted for each
    // type.
    qmlRegisterUncreatableType<T>(uri, 1, 0, name, QString::fromLatin1(internalElement));
}

} // namespace

// Holds only the way back to the plugin object; the plugin keeps no other state.
class HxQuickChatRoomPluginPrivate
{
public:
    explicit HxQuickChatRoomPluginPrivate(HxQuickChatRoomPlugin *q)
        : q_ptr(q)
    {
    }
    // Not owned. The plugin owns this object through d_ptr, so the pointer stays valid for as long
    // as this object lives.
    HxQuickChatRoomPlugin *const q_ptr;
};

HxQuickChatRoomPlugin::HxQuickChatRoomPlugin(QObject *parent)
    : QQmlExtensionPlugin(parent)
    , d_ptr(new HxQuickChatRoomPluginPrivate(this))
{
}

// Defaulted here and not in the header, because QScopedPointer must see the complete private class
// to delete it, and the header only declares its name.
HxQuickChatRoomPlugin::~HxQuickChatRoomPlugin() = default;

// Later chat classes join this table in the order the module lists them.
void HxQuickChatRoomPlugin::registerTypes(const char *uri)
{
    // This type comes from a QML document, not a C++ class. The document is found by its resource
    // path when the type is used, so moving or renaming the file needs the same change here.
    qmlRegisterType(QUrl(QStringLiteral("qrc:/HxQuick/ChatRoom/1.0/qml/HxChatRoom.qml")), uri, 1, 0,
                    "HxChatRoom");
    // The singletons need a provider function because QML never creates them as elements; it reads
    // them by name.
    qmlRegisterSingletonType<HxShortcutSetting>(uri, 1, 0, "HxShortcutSetting", shortcutSettingProvider);
    qmlRegisterSingletonType<HxChatKernel>(uri, 1, 0, "HxChatKernel", chatKernelProvider);
    // Row and info types. They are registered so that QML knows the type behind the pointers it
    // receives.
    registerInternal<HxDiscussListViewData>(uri, "HxDiscussListViewData");
    registerInternal<HxQuestionListViewData>(uri, "HxQuestionListViewData");
    registerInternal<HxAnswerListViewData>(uri, "HxAnswerListViewData");
    registerInternal<HxAnnouncementListViewData>(uri, "HxAnnouncementListViewData");
    registerInternal<HxStudentListViewData>(uri, "HxStudentListViewData");
    registerInternal<HxTeacherListViewData>(uri, "HxTeacherListViewData");
    registerInternal<HxActivePusherInfo>(uri, "HxActivePusherInfo");
    // From here on QML may create instances of its own. Such a handler is separate from the ones
    // the kernel builds and is not reachable through the kernel's getters.
    qmlRegisterType<HxDiscussListViewHandler>(uri, 1, 0, "HxDiscussListViewHandler");
    qmlRegisterType<HxQuestionAnswerListViewHandler>(uri, 1, 0, "HxQuestionAnswerListViewHandler");
    qmlRegisterType<HxAnnouncementListViewHandler>(uri, 1, 0, "HxAnnouncementListViewHandler");
    qmlRegisterType<HxStudentListViewHandler>(uri, 1, 0, "HxStudentListViewHandler");
    qmlRegisterType<HxTeacherListViewHandler>(uri, 1, 0, "HxTeacherListViewHandler");
    // Creating a message interface in QML has a side effect where its constructor attaches it to
    // the MQTT service, as HxStudentMessageInterface does.
    qmlRegisterType<HxStudentMessageInterface>(uri, 1, 0, "HxStudentMessageInterface");
    qmlRegisterType<HxTeacherMessageInterface>(uri, 1, 0, "HxTeacherMessageInterface");
    qmlRegisterType<HxQuestionMessageInterface>(uri, 1, 0, "HxQuestionMessageInterface");
    qmlRegisterType<HxAnswerMessageInterface>(uri, 1, 0, "HxAnswerMessageInterface");
    qmlRegisterType<HxCreateAnnouncementMessageInterface>(uri, 1, 0, "HxCreateAnnouncementMessageInterface");
    qmlRegisterType<HxDeleteAnnouncementMessageInterface>(uri, 1, 0, "HxDeleteAnnouncementMessageInterface");
    qmlRegisterType<HxBanOneMessageInterface>(uri, 1, 0, "HxBanOneMessageInterface");
    qmlRegisterType<HxOustMessageInterface>(uri, 1, 0, "HxOustMessageInterface");
    qmlRegisterType<HxBanAllMessageInterface>(uri, 1, 0, "HxBanAllMessageInterface");
    qmlRegisterType<HxSpeakIntervalMessageInterface>(uri, 1, 0, "HxSpeakIntervalMessageInterface");
    qmlRegisterType<HxBanQuestionMessageInterface>(uri, 1, 0, "HxBanQuestionMessageInterface");
    qmlRegisterType<HxNicknameUpdateMessageInterface>(uri, 1, 0, "HxNicknameUpdateMessageInterface");
    qmlRegisterType<HxLoginMessageInterface>(uri, 1, 0, "HxLoginMessageInterface");
    qmlRegisterType<HxLogoutMessageInterface>(uri, 1, 0, "HxLogoutMessageInterface");
    qmlRegisterType<HxExchangeMicrophoneMessageInterface>(uri, 1, 0, "HxExchangeMicrophoneMessageInterface");
    qmlRegisterType<HxCallMessageInterface>(uri, 1, 0, "HxCallMessageInterface");
    qmlRegisterType<HxHandsupMessageInterface>(uri, 1, 0, "HxHandsupMessageInterface");
    qmlRegisterType<HxGetAnnouncementData>(uri, 1, 0, "HxGetAnnouncementData");
    qmlRegisterType<HxGetQuestionData>(uri, 1, 0, "HxGetQuestionData");
    qmlRegisterType<HxGetMemberListData>(uri, 1, 0, "HxGetMemberListData");
    qmlRegisterType<HxGetBanAllData>(uri, 1, 0, "HxGetBanAllData");
    qmlRegisterType<HxGetSpeakIntervalData>(uri, 1, 0, "HxGetSpeakIntervalData");
    qmlRegisterType<HxGetBanQuestionData>(uri, 1, 0, "HxGetBanQuestionData");
    qmlRegisterType<HxGetBaseTime>(uri, 1, 0, "HxGetBaseTime");
    // The class lives in the namespace hxsfpm, but QML sees the bare name.
    qmlRegisterType<hxsfpm::HxSortFilterProxyModel>(uri, 1, 0, "HxSortFilterProxyModel");
    // The proxy model registers further types itself. It gets the same uri, so a single import of
    // this module brings them along with the model.
    hxsfpm::HxSortFilterProxyModel::qmlRegisterTypes(uri);
}
