/*
 * Builds and holds the chat room's central object, through which QML and C++ reach the lists,
 * message interfaces, loaders and room state. The constructor creates all of these, and the
 * getters hand out the same pointers for the kernel's whole life. Several setters do more than
 * store: the room id opens the database, the password loads history, and the active pusher updates
 * the teacher list. Hence the room id belongs before the password. The file also keeps the list of
 * live kernels, the message clock, picture uploads and the image lists for the viewer.
 */
#include "hxchatkernel.h"

#include "hxchatglobal.h"
#include "hxchatkernel_p.h"
#include "hxdbmanager.h"
#include "hxossreply.h"
#include "hxossservice.h"
#include "qxtglobalshortcut.h"

#include "hxactivepusherinfo.h"
#include "hxannouncementlistviewhandler.h"
#include "hxanswermessageinterface.h"
#include "hxbanallmessageinterface.h"
#include "hxbanonemessageinterface.h"
#include "hxbanquestionmessageinterface.h"
#include "hxcallmessageinterface.h"
#include "hxcreateannouncementmessageinterface.h"
#include "hxdeleteannouncementmessageinterface.h"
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
#include "hxquestionmessageinterface.h"
#include "hxspeakintervalmessageinterface.h"
#include "hxstudentlistviewhandler.h"
#include "hxstudentmessageinterface.h"
#include "hxteacherlistviewhandler.h"
#include "hxteachermessageinterface.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimerEvent>

#include <chrono>

Q_LOGGING_CATEGORY(lcChatKernel, "Hx.ChatRoom.Kernel")

namespace {

// The live kernels, oldest first; instance() is the last one.
QList<HxChatKernel *> &liveKernels()
{
    // A local static is built on first use, so it does not depend on the start-up order of other
    // globals. The list does not own the kernels, and it has no lock: kernels must be built and
    // destroyed in one thread.
    static QList<HxChatKernel *> kernels;
    return kernels;
}

// Shared by both branches of messageTime(), so a stamp looks the same with or without the server's
// time.
const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

} // namespace

// A millisecond counter of 32 bits that wraps to 0 after 4294967296 ms, about 49.7 days. Only
// differences between two readings mean anything. HX_CHAT_TICK_START sets the value it starts
// from, which brings the wrap within reach without a long wait.
quint32 hxChatTickCount()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed. The cast keeps the low 32
    // bits.
    const auto steady = [] {
        return quint32(quint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()));
    };
    // Worked out once, on the first call. With a start of 4294967000 and a clock at 5000, the
    // offset is 4294962000; 500 ms later the sum passes the wrap and the function returns 204.
    static const quint32 offset = [&] {
        bool ok = false;
        const quint32 start = qEnvironmentVariable("HX_CHAT_TICK_START").toUInt(&ok);
        // An unset or unreadable variable leaves the plain clock value.
        return ok ? quint32(start - steady()) : quint32(0);
    }();
    // Unsigned addition, so running past the top wraps by definition.
    return steady() + offset;
}

// Creation order matters little among the objects, but the list entry comes first and the picture
// folder last. An application object must already exist, since the message interfaces take it as
// their parent.
HxChatKernel::HxChatKernel(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxChatKernelPrivate(this))
{
    Q_D(HxChatKernel);
    // From here on instance() names this kernel, even while the objects below are still being
    // built and their getters are not ready.
    liveKernels().append(this);
    // The list handlers are children of the kernel and are deleted with it.
    d->announcementListViewHandler = new HxAnnouncementListViewHandler(this);
    d->studentDiscussListViewHandler = new HxDiscussListViewHandler(this);
    d->teacherDiscussListViewHandler = new HxDiscussListViewHandler(this);
    d->questionAnswerListViewHandler = new HxQuestionAnswerListViewHandler(this);
    d->studentListViewHandler = new HxStudentListViewHandler(this);
    d->teacherListViewHandler = new HxTeacherListViewHandler(this);
    // A second teacher list with its own state: setActivePusher() moves entries in the first list
    // only, so this one keeps its order.
    d->teacherListViewHandlerWhenAt = new HxTeacherListViewHandler(this);
    d->allQuestionListViewHandler = new HxQuestionAnswerListViewHandler(this);
    d->noAnswerQuestionListViewHandler = new HxQuestionAnswerListViewHandler(this);
    // They stay attached to the MQTT service for the process, so they outlive
    // the kernel; the application object deletes them after the service.
    d->answerMessageInterface = new HxAnswerMessageInterface(QCoreApplication::instance());
    // Without an application object the parent would be null and nothing would delete these
    // interfaces.
    d->banAllMessageInterface = new HxBanAllMessageInterface(QCoreApplication::instance());
    d->banOneMessageInterface = new HxBanOneMessageInterface(QCoreApplication::instance());
    d->banQuestionMessageInterface = new HxBanQuestionMessageInterface(QCoreApplication::instance());
    d->callMessageInterface = new HxCallMessageInterface(QCoreApplication::instance());
    d->createAnnouncementMessageInterface = new HxCreateAnnouncementMessageInterface(QCoreApplication::instance());
    d->deleteAnnouncementMessageInterface = new HxDeleteAnnouncementMessageInterface(QCoreApplication::instance());
    d->exchangeMicrophoneMessageInterface = new HxExchangeMicrophoneMessageInterface(QCoreApplication::instance());
    d->handsupMessageInterface = new HxHandsupMessageInterface(QCoreApplication::instance());
    d->loginMessageInterface = new HxLoginMessageInterface(QCoreApplication::instance());
    d->logoutMessageInterface = new HxLogoutMessageInterface(QCoreApplication::instance());
    d->nicknameUpdateMessageInterface = new HxNicknameUpdateMessageInterface(QCoreApplication::instance());
    d->oustMessageInterface = new HxOustMessageInterface(QCoreApplication::instance());
    d->questionMessageInterface = new HxQuestionMessageInterface(QCoreApplication::instance());
    d->speakIntervalMessageInterface = new HxSpeakIntervalMessageInterface(QCoreApplication::instance());
    d->studentMessageInterface = new HxStudentMessageInterface(QCoreApplication::instance());
    d->teacherMessageInterface = new HxTeacherMessageInterface(QCoreApplication::instance());
    // The loaders belong to the kernel again, unlike the interfaces above.
    d->getAnnouncementData = new HxGetAnnouncementData(this);
    d->getBanAllData = new HxGetBanAllData(this);
    d->getBanQuestionData = new HxGetBanQuestionData(this);
    d->getBaseTime = new HxGetBaseTime(this);
    d->getMemberListData = new HxGetMemberListData(this);
    d->getQuestionData = new HxGetQuestionData(this);
    d->getSpeakIntervalData = new HxGetSpeakIntervalData(this);
    d->activePusherInfo = new HxActivePusherInfo(this);
    // Each kernel creates a shortcut object for the same keys; loadScreenshot() sorts out which
    // kernel reacts.
    auto *shortcut = new QxtGlobalShortcut(
        QKeySequence::fromString(QStringLiteral("Ctrl+Alt+Z"), QKeySequence::NativeText), this);
    connect(shortcut, &QxtGlobalShortcut::activated, this, &HxChatKernel::loadScreenshot);
    // Makes the folder that picturesPath() points into. The result is not looked at, so a failure
    // goes unnoticed here.
    ensurePath(chatPicturesPath());
}

// If this was the newest kernel, the one before it becomes instance() again: with A and then B
// alive, deleting B brings back A. The message interfaces stay, as their parent is the
// application.
HxChatKernel::~HxChatKernel()
{
    liveKernels().removeOne(this);
}

// Null before the first kernel is built and after the last is gone, so callers must check. The
// pointer is not theirs to delete.
HxChatKernel *HxChatKernel::instance()
{
    const QList<HxChatKernel *> &kernels = liveKernels();
    return kernels.isEmpty() ? nullptr : kernels.last();
}

// This and the following list getters return objects the kernel owns; the pointers end with the
// kernel.
HxAnnouncementListViewHandler *HxChatKernel::announcementListViewHandler() const
{
    return d_func()->announcementListViewHandler;
}

HxDiscussListViewHandler *HxChatKernel::studentDiscussListViewHandler() const
{
    return d_func()->studentDiscussListViewHandler;
}

HxDiscussListViewHandler *HxChatKernel::teacherDiscussListViewHandler() const
{
    return d_func()->teacherDiscussListViewHandler;
}

HxQuestionAnswerListViewHandler *HxChatKernel::questionAnswerListViewHandler() const
{
    return d_func()->questionAnswerListViewHandler;
}

HxStudentListViewHandler *HxChatKernel::studentListViewHandler() const
{
    return d_func()->studentListViewHandler;
}

HxTeacherListViewHandler *HxChatKernel::teacherListViewHandler() const
{
    return d_func()->teacherListViewHandler;
}

// Not the list that setActivePusher() reorders and searches; that is teacherListViewHandler().
HxTeacherListViewHandler *HxChatKernel::teacherListViewHandlerWhenAt() const
{
    return d_func()->teacherListViewHandlerWhenAt;
}

HxQuestionAnswerListViewHandler *HxChatKernel::allQuestionListViewHandler() const
{
    return d_func()->allQuestionListViewHandler;
}

HxQuestionAnswerListViewHandler *HxChatKernel::noAnswerQuestionListViewHandler() const
{
    return d_func()->noAnswerQuestionListViewHandler;
}

// The message interfaces returned from here on outlive the kernel, so a pointer to one may be kept
// after the kernel is deleted, until the application object goes.
HxAnswerMessageInterface *HxChatKernel::answerMessageInterface() const
{
    return d_func()->answerMessageInterface;
}

HxBanAllMessageInterface *HxChatKernel::banAllMessageInterface() const
{
    return d_func()->banAllMessageInterface;
}

HxBanOneMessageInterface *HxChatKernel::banOneMessageInterface() const
{
    return d_func()->banOneMessageInterface;
}

HxBanQuestionMessageInterface *HxChatKernel::banQuestionMessageInterface() const
{
    return d_func()->banQuestionMessageInterface;
}

HxCallMessageInterface *HxChatKernel::callMessageInterface() const
{
    return d_func()->callMessageInterface;
}

HxCreateAnnouncementMessageInterface *HxChatKernel::createAnnouncementMessageInterface() const
{
    return d_func()->createAnnouncementMessageInterface;
}

HxDeleteAnnouncementMessageInterface *HxChatKernel::deleteAnnouncementMessageInterface() const
{
    return d_func()->deleteAnnouncementMessageInterface;
}

HxExchangeMicrophoneMessageInterface *HxChatKernel::exchangeMicrophoneMessageInterface() const
{
    return d_func()->exchangeMicrophoneMessageInterface;
}

HxHandsupMessageInterface *HxChatKernel::handsupMessageInterface() const
{
    return d_func()->handsupMessageInterface;
}

HxLoginMessageInterface *HxChatKernel::loginMessageInterface() const
{
    return d_func()->loginMessageInterface;
}

HxLogoutMessageInterface *HxChatKernel::logoutMessageInterface() const
{
    return d_func()->logoutMessageInterface;
}

HxNicknameUpdateMessageInterface *HxChatKernel::nicknameUpdateMessageInterface() const
{
    return d_func()->nicknameUpdateMessageInterface;
}

HxOustMessageInterface *HxChatKernel::oustMessageInterface() const
{
    return d_func()->oustMessageInterface;
}

HxQuestionMessageInterface *HxChatKernel::questionMessageInterface() const
{
    return d_func()->questionMessageInterface;
}

HxSpeakIntervalMessageInterface *HxChatKernel::speakIntervalMessageInterface() const
{
    return d_func()->speakIntervalMessageInterface;
}

HxStudentMessageInterface *HxChatKernel::studentMessageInterface() const
{
    return d_func()->studentMessageInterface;
}

HxTeacherMessageInterface *HxChatKernel::teacherMessageInterface() const
{
    return d_func()->teacherMessageInterface;
}

// The loaders returned from here on die with the kernel.
HxGetAnnouncementData *HxChatKernel::getAnnouncementData() const
{
    return d_func()->getAnnouncementData;
}

HxGetBanAllData *HxChatKernel::getBanAllData() const
{
    return d_func()->getBanAllData;
}

HxGetBanQuestionData *HxChatKernel::getBanQuestionData() const
{
    return d_func()->getBanQuestionData;
}

HxGetBaseTime *HxChatKernel::getBaseTime() const
{
    return d_func()->getBaseTime;
}

HxGetMemberListData *HxChatKernel::getMemberListData() const
{
    return d_func()->getMemberListData;
}

HxGetQuestionData *HxChatKernel::getQuestionData() const
{
    return d_func()->getQuestionData;
}

HxGetSpeakIntervalData *HxChatKernel::getSpeakIntervalData() const
{
    return d_func()->getSpeakIntervalData;
}

// The same object for the kernel's whole life. Its fields are rewritten in place, so watch its own
// signals to learn of a new pusher's details.
HxActivePusherInfo *HxChatKernel::activePusherInfo() const
{
    return d_func()->activePusherInfo;
}

// The plain properties: store and notify only on a change.
#define HX_KERNEL_STRING_PROPERTY(getter, setter, member)                                                    \
    QString HxChatKernel::getter() const                                                                     \
    {                                                                                                        \
        return d_func()->member;                                                                             \
    }                                                                                                        \
    void HxChatKernel::setter(const QString &value)                                                          \
    {                                                                                                        \
        Q_D(HxChatKernel);                                                                                   \
        if (d->member == value)                                                                              \
            return;                                                                                          \
        d->member = value;                                                                                   \
        Q_EMIT getter##Changed();                                                                            \
    }

// None of these has a further effect when set. The caller id is read by setCallStatus(), so it
// must be set before the status of a call.
HX_KERNEL_STRING_PROPERTY(userName, setUserName, userName)
HX_KERNEL_STRING_PROPERTY(userID, setUserID, userID)
HX_KERNEL_STRING_PROPERTY(userType, setUserType, userType)
HX_KERNEL_STRING_PROPERTY(callerName, setCallerName, callerName)
HX_KERNEL_STRING_PROPERTY(callerID, setCallerID, callerID)
#undef HX_KERNEL_STRING_PROPERTY

QString HxChatKernel::roomID() const
{
    return d_func()->roomID;
}

// Set this before the password, whose setter starts loading history into the room's database.
void HxChatKernel::setRoomID(const QString &roomID)
{
    Q_D(HxChatKernel);
    // The same id again does not reopen the database.
    if (d->roomID == roomID)
        return;
    // The first history pages are stored in the new room's cache.
    HxDBManager::instance()->open(roomID);
    // Stored after the database is opened, so a slot on roomIDChanged already works with the new
    // room's file.
    d->roomID = roomID;
    Q_EMIT roomIDChanged();
}

QString HxChatKernel::password() const
{
    return d_func()->password;
}

// More than a plain setter: a new password is what starts the first load of both discussion
// boards.
void HxChatKernel::setPassword(const QString &password)
{
    Q_D(HxChatKernel);
    // The same password again emits nothing and loads nothing.
    if (d->password == password)
        return;
    d->password = password;
    Q_EMIT passwordChanged();
    // The two calls differ in the first argument, true for the student board and false for the
    // teacher board.
    d->studentDiscussListViewHandler->slotLoadMoreData(true, true);
    d->teacherDiscussListViewHandler->slotLoadMoreData(false, true);
}

QString HxChatKernel::activePusher() const
{
    return d_func()->activePusher;
}

// Records whose stream is live, moves that teacher to the front of the list and refreshes
// activePusherInfo().
void HxChatKernel::setActivePusher(const QString &activePusher)
{
    Q_D(HxChatKernel);
    if (d->activePusher == activePusher)
        return;
    d->activePusher = activePusher;
    // Emitted before the details are looked up: a slot on this signal still finds the previous
    // pusher in activePusherInfo().
    Q_EMIT activePusherChanged();
    d->teacherListViewHandler->slotMoveToFirst(activePusher);
    // An id the list does not know gives an empty map. Each value() below is then an empty text,
    // so the old pusher's details are cleared and not left standing.
    const QVariantMap info = d->teacherListViewHandler->userInfoAtUserID(activePusher);
    d->activePusherInfo->setUserName(info.value(QStringLiteral("userName")).toString());
    d->activePusherInfo->setUserID(info.value(QStringLiteral("userID")).toString());
    d->activePusherInfo->setUserType(info.value(QStringLiteral("userType")).toString());
}

bool HxChatKernel::isExchangingMicrophone() const
{
    return d_func()->isExchangingMicrophone;
}

// Starts or ends the waiting period of an exchange. Setting the current value again does not
// extend a running minute.
void HxChatKernel::setIsExchangingMicrophone(bool exchanging)
{
    Q_D(HxChatKernel);
    if (d->isExchangingMicrophone == exchanging)
        return;
    d->isExchangingMicrophone = exchanging;
    Q_EMIT isExchangingMicrophoneChanged();
    // A coarse timer may be off by about 5 percent, so the 60000 ms can last from 57 to 63
    // seconds.
    if (exchanging) {
        // An unanswered exchange request ends by itself after a minute.
        d->exchangeTimer.start(60000, Qt::CoarseTimer, this);
    } else {
        // The pending timeout must go too, or it could cut short a later exchange.
        d->stopExchanging();
    }
}

// The common end of an exchange, used by the setter and by the timeout. It leaves the flag and its
// signal to the caller, and both callers deal with those first.
void HxChatKernelPrivate::stopExchanging()
{
    exchangeTimer.stop();
    // Puts the button back to its idle word, translated in the context "QObject".
    teacherListViewHandler->slotSetButtonText(QCoreApplication::translate("QObject", "exchange"));
}

// Ends an exchange whose minute ran out, in the same order as the setter: flag, signal, then timer
// and button.
void HxChatKernel::timerEvent(QTimerEvent *event)
{
    Q_D(HxChatKernel);
    // Events of other timers on this object are left to the base class.
    if (event->timerId() != d->exchangeTimer.timerId())
        return QObject::timerEvent(event);
    // Nothing to end when the flag is already down; this also avoids a second change signal.
    if (!d->isExchangingMicrophone)
        return;
    d->isExchangingMicrophone = false;
    Q_EMIT isExchangingMicrophoneChanged();
    // The timer repeats by itself, so it has to be stopped here or it would fire again each
    // minute.
    d->stopExchanging();
}

// Makes up a file name for a new screenshot and creates nothing. The time goes down to the second,
// so two calls within one second give the same path; ask once and keep the result. The word in
// front stays out of the time format, where its "s" would be replaced by the seconds.
QString HxChatKernel::picturesPath() const
{
    return chatPicturesPath() + QStringLiteral("/brisek")
        + QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMddHHmmss.png"));
}

bool HxChatKernel::screenshotActive() const
{
    return d_func()->screenshotActive;
}

// Whoever closes the screenshot must set this back to false: while it is true, another press of
// the shortcut changes nothing and emits nothing.
void HxChatKernel::setScreenshotActive(bool active)
{
    Q_D(HxChatKernel);
    if (d->screenshotActive == active)
        return;
    d->screenshotActive = active;
    Q_EMIT screenshotActiveChanged();
}

void HxChatKernel::loadScreenshot()
{
    // One press, one screenshot window: only the kernel that instance()
    // names answers, as it is the one the room's messages go to.
    if (instance() == this)
        setScreenshotActive(true);
}

QString HxChatKernel::callStatus() const
{
    return d_func()->callStatus;
}

// Updates the student's row as well as the status. The row is found by callerID, so that must
// already name the right student.
void HxChatKernel::setCallStatus(const QString &callStatus)
{
    Q_D(HxChatKernel);
    // Both the connecting and the connected state count as a call and give 1; any other text gives
    // 0.
    const bool calling
        = callStatus == QLatin1String("call_connecting") || callStatus == QLatin1String("call_connected");
    // Done before the comparison below, so repeating a status still marks the row, for instance
    // after callerID has changed.
    d->studentListViewHandler->slotChangeIsCallAtUserID(d->callerID, calling ? 1 : 0);
    if (d->callStatus == callStatus)
        return;
    d->callStatus = callStatus;
    Q_EMIT callStatusChanged();
}

qlonglong HxChatKernel::baseTime() const
{
    return d_func()->baseTime;
}

// Takes the server's time in seconds since 1970 and notes the tick at which it arrived;
// messageTime() counts on from this pair.
void HxChatKernel::setBaseTime(qlonglong baseTime)
{
    Q_D(HxChatKernel);
    // The same value again keeps the old tick, so the clock runs on and is not set back.
    if (d->baseTime == baseTime)
        return;
    // Taken before the signal, so a slot that calls messageTime() gets a matching tick and base
    // time.
    d->tick = hxChatTickCount();
    d->baseTime = baseTime;
    Q_EMIT baseTimeChanged();
}

// The time stamp for a message: the server's time plus what has passed since it was received.
// Later changes to this machine's clock do not shift it once the base time is set.
QString HxChatKernel::messageTime() const
{
    Q_D(const HxChatKernel);
    // Without the server's time, a count from 0 would stamp January 1970.
    if (d->baseTime == 0)
        return QDateTime::currentDateTime().toString(timeFormat);
    // For a tick of 4294967000 and a reading of 704 after the wrap, the unsigned difference is
    // 1000 ms. It holds for up to about 49.7 days after the base time was set.
    const quint32 elapsed = hxChatTickCount() - d->tick; // right across the wrap
    // Part seconds are dropped: 2999 ms counts as 2 s.
    const qint64 seconds = d->baseTime + qint64(elapsed / 1000u);
    // Shown in the local time zone of this machine, as is the fallback above.
    return QDateTime::fromSecsSinceEpoch(seconds).toString(timeFormat);
}

QString HxChatKernel::localFilePath(const QUrl &url) const
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

// Expects the paths of thumbnails and uploads each one together with its full-size picture. It
// returns at once; the results come later through the replies.
void HxChatKernel::uploadImages(const QStringList &imageList)
{
    for (const QString &thumbnail : imageList) {
        // Drops "_small" wherever it occurs in the path, folders included: /p/cat_small.png
        // becomes /p/cat.png. The copy is needed because remove() changes the string itself.
        const QString full = QString(thumbnail).remove(QStringLiteral("_small"));
        // A path without "_small" yields the same text for both, so that file is uploaded twice
        // under one name.
        for (const QString &path : {thumbnail, full}) {
            // Only the file name is kept: /p/cat.png is stored as ChatPictures/cat.png, so
            // pictures from different folders need different names.
            const QString objectName
                = kChatPicturesObjectFolder + QLatin1Char('/') + QFileInfo(path).fileName();
            HxOssReply *reply = HxOssService::instance()->uploadFile(path, objectName);
            // No reply means there is nothing to wait for; the remaining files are still tried.
            if (!reply)
                continue;
            // With the kernel as context, the connection ends when the kernel is deleted. The
            // captured reply is the sender, so it exists while the slot runs.
            connect(reply, &HxOssReply::uploadFinished, this, [reply](int statusCode) {
                // Anything but 200 is only logged; QML hears nothing of a failed upload.
                if (statusCode != 200)
                    qCDebug(lcChatKernel).noquote() << reply->fileName() << ":upload failed "
                                                    << QFileInfo(reply->fileName()).fileName() << statusCode;
            });
        }
    }
}

// Image lists for the image viewer, newest first.
void HxChatKernel::addStudentImage(const QString &path)
{
    // Added at the end, which in a newest-first list is the place for older pictures.
    d_func()->studentImages.append(path);
}
void HxChatKernel::addTeacherImage(const QString &path)
{
    d_func()->teacherImages.append(path);
}
void HxChatKernel::addAnnouncementImage(const QString &path)
{
    d_func()->announcementImages.append(path);
}
void HxChatKernel::insertStudentImage(const QString &path)
{
    // Put at the front, the place for a picture that has just arrived.
    d_func()->studentImages.prepend(path);
}
void HxChatKernel::insertTeacherImage(const QString &path)
{
    d_func()->teacherImages.prepend(path);
}
void HxChatKernel::insertAnnouncementImage(const QString &path)
{
    d_func()->announcementImages.prepend(path);
}
void HxChatKernel::addQuestionAnswerImage(const QString &path)
{
    // The question and answer list only grows at its end; it has no insert method.
    d_func()->questionAnswerImages.append(path);
}
void HxChatKernel::addStudentImage(const QStringList &list)
{
    // A whole list keeps its own order: a, b added to x gives x, a, b.
    d_func()->studentImages.append(list);
}
void HxChatKernel::addTeacherImage(const QStringList &list)
{
    d_func()->teacherImages.append(list);
}
void HxChatKernel::addAnnouncementImage(const QStringList &list)
{
    d_func()->announcementImages.append(list);
}
void HxChatKernel::addQuestionAnswerImage(const QStringList &list)
{
    d_func()->questionAnswerImages.append(list);
}

// One after the other at the front: a, b into x gives b, a, x.
static void insertEach(QStringList &images, const QStringList &list)
{
    for (const QString &path : list)
        images.prepend(path);
}

void HxChatKernel::insertStudentImage(const QStringList &list)
{
    // To keep the newest picture in front, the list passed in must run from oldest to newest,
    // since its last entry ends up first.
    insertEach(d_func()->studentImages, list);
}
void HxChatKernel::insertTeacherImage(const QStringList &list)
{
    insertEach(d_func()->teacherImages, list);
}
void HxChatKernel::insertAnnouncementImage(const QStringList &list)
{
    insertEach(d_func()->announcementImages, list);
}
QStringList HxChatKernel::studentImageList() const
{
    // Returns a copy, so changing it does not touch the kernel's list. Adding and inserting emit
    // no signal, so a viewer has to ask again to see new pictures.
    return d_func()->studentImages;
}
QStringList HxChatKernel::teacherImageList() const
{
    return d_func()->teacherImages;
}
QStringList HxChatKernel::questionAnswerImageList() const
{
    // In the order the pictures were added, since this list is never filled from the front.
    return d_func()->questionAnswerImages;
}
QStringList HxChatKernel::announcementImageList() const
{
    return d_func()->announcementImages;
}
