/*
 * Keeps the data of one kernel out of the public header, so fields can be added or reordered
 * without recompiling the code that only uses HxChatKernel. The kernel owns this object through
 * d_ptr, and it points back through q_ptr, so the two live and end together. Message time rests on
 * baseTime, tick and hxChatTickCount() taken together.
 */
#pragma once

#include "hxchatkernel.h"

#include <QBasicTimer>

// Not a QObject, so it has no signals, slots or timer events of its own and has to go through
// q_ptr for them.
class HxChatKernelPrivate
{
public:
    // Only stores the pointer, because the kernel may still be under construction at this point
    // and must not be called yet.
    explicit HxChatKernelPrivate(HxChatKernel *q)
        : q_ptr(q)
    {
    }
    void stopExchanging();

    HxChatKernel *const q_ptr;
    // These raw pointers start as null, and this class deletes none of them. Each has to be set
    // before QML first reads its CONSTANT property and then stay the same.
    HxAnnouncementListViewHandler *announcementListViewHandler = nullptr;
    HxDiscussListViewHandler *studentDiscussListViewHandler = nullptr;
    HxDiscussListViewHandler *teacherDiscussListViewHandler = nullptr;
    HxQuestionAnswerListViewHandler *questionAnswerListViewHandler = nullptr;
    HxStudentListViewHandler *studentListViewHandler = nullptr;
    HxTeacherListViewHandler *teacherListViewHandler = nullptr;
    HxTeacherListViewHandler *teacherListViewHandlerWhenAt = nullptr;
    HxQuestionAnswerListViewHandler *allQuestionListViewHandler = nullptr;
    HxQuestionAnswerListViewHandler *noAnswerQuestionListViewHandler = nullptr;
    HxAnswerMessageInterface *answerMessageInterface = nullptr;
    HxBanAllMessageInterface *banAllMessageInterface = nullptr;
    HxBanOneMessageInterface *banOneMessageInterface = nullptr;
    HxBanQuestionMessageInterface *banQuestionMessageInterface = nullptr;
    HxCallMessageInterface *callMessageInterface = nullptr;
    HxCreateAnnouncementMessageInterface *createAnnouncementMessageInterface = nullptr;
    HxDeleteAnnouncementMessageInterface *deleteAnnouncementMessageInterface = nullptr;
    HxExchangeMicrophoneMessageInterface *exchangeMicrophoneMessageInterface = nullptr;
    HxHandsupMessageInterface *handsupMessageInterface = nullptr;
    HxLoginMessageInterface *loginMessageInterface = nullptr;
    HxLogoutMessageInterface *logoutMessageInterface = nullptr;
    HxNicknameUpdateMessageInterface *nicknameUpdateMessageInterface = nullptr;
    HxOustMessageInterface *oustMessageInterface = nullptr;
    HxQuestionMessageInterface *questionMessageInterface = nullptr;
    HxSpeakIntervalMessageInterface *speakIntervalMessageInterface = nullptr;
    HxStudentMessageInterface *studentMessageInterface = nullptr;
    HxTeacherMessageInterface *teacherMessageInterface = nullptr;
    HxGetAnnouncementData *getAnnouncementData = nullptr;
    HxGetBanAllData *getBanAllData = nullptr;
    HxGetBanQuestionData *getBanQuestionData = nullptr;
    HxGetBaseTime *getBaseTime = nullptr;
    HxGetMemberListData *getMemberListData = nullptr;
    HxGetQuestionData *getQuestionData = nullptr;
    HxGetSpeakIntervalData *getSpeakIntervalData = nullptr;
    HxActivePusherInfo *activePusherInfo = nullptr;
    QString userName;
    QString userID;
    QString userType;
    QString roomID;
    QString password;
    QString activePusher;
    QString callerName;
    QString callerID;
    QString callStatus;
    bool isExchangingMicrophone = false;
    bool screenshotActive = false;
    QStringList studentImages;
    QStringList teacherImages;
    QStringList announcementImages;
    QStringList questionAnswerImages;
    qint64 baseTime = 0;
    // Unsigned 32 bits on purpose, to match hxChatTickCount(): the current count minus an earlier
    // one is right even across the wrap. From 4294966296 to 500 the difference is 1500 ms. A gap
    // of more than 49.7 days loses a whole round.
    quint32 tick = 0;
    // Has to be started with q_ptr as the receiver, whose timerEvent() gets the ticks. Stopping it
    // while idle does no harm.
    QBasicTimer exchangeTimer;
};

// The 32-bit millisecond tick of the machine, wrapping after 49.7 days.
quint32 hxChatTickCount();
