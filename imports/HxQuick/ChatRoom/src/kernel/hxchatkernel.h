/*
 * Gives QML and C++ one object through which they share a chat room's state. The handlers,
 * interfaces and loaders are read as CONSTANT properties, so QML bindings take each pointer once
 * and never look for a change. Identity, caller, microphone and time values are writable
 * properties, each with its own change signal, while picture lists are filled and fetched by plain
 * calls. Events that are not stored state, such as a finished screenshot, leave as signals with
 * their data as arguments. The fields themselves sit behind d_ptr in HxChatKernelPrivate.
 */
#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

// Declared names are enough because this header only passes pointers to these classes. A source
// that calls one of them, or converts it to a QObject pointer, must include that class's own
// header.
class HxActivePusherInfo;
class HxAnnouncementListViewHandler;
class HxAnswerMessageInterface;
class HxBanAllMessageInterface;
class HxBanOneMessageInterface;
class HxBanQuestionMessageInterface;
class HxCallMessageInterface;
class HxCreateAnnouncementMessageInterface;
class HxDeleteAnnouncementMessageInterface;
class HxDiscussListViewHandler;
class HxExchangeMicrophoneMessageInterface;
class HxGetAnnouncementData;
class HxGetBanAllData;
class HxGetBanQuestionData;
class HxGetBaseTime;
class HxGetMemberListData;
class HxGetQuestionData;
class HxGetSpeakIntervalData;
class HxHandsupMessageInterface;
class HxLoginMessageInterface;
class HxLogoutMessageInterface;
class HxNicknameUpdateMessageInterface;
class HxOustMessageInterface;
class HxQuestionAnswerListViewHandler;
class HxQuestionMessageInterface;
class HxSpeakIntervalMessageInterface;
class HxStudentListViewHandler;
class HxStudentMessageInterface;
class HxTeacherListViewHandler;
class HxTeacherMessageInterface;
class HxChatKernelPrivate;

// The hub of the chat room: QML's singleton HxChatKernel (one per engine).
// It creates every list handler, message interface and room-state loader
// of the plugin once and is the only link between them: they reach it
// through HxChatKernel::instance() and its plain accessors.
//
// instance() is the newest kernel that is still alive. With two engines the
// message interfaces of the older kernel stand aside while the newer one
// lives (each room message is handled once, into the kernel that instance()
// names), and only that kernel answers the screenshot hot key; when it goes,
// the older one takes over again. After the last kernel is gone instance()
// is null and the interfaces, which outlive it, do nothing.
//
// Setters compare first: an equal value changes nothing and notifies
// nothing (setCallStatus still refreshes the caller's mark). GUI thread only.
//
// Test hook: HX_CHAT_TICK_START (a number, read once) is the value the
// 32-bit millisecond tick of messageTime() starts from, e.g. 4294966296 to
// cross the wrap one second later.
class HxChatKernel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        HxAnnouncementListViewHandler *announcementListViewHandler READ announcementListViewHandler CONSTANT)
    Q_PROPERTY(
        HxDiscussListViewHandler *studentDiscussListViewHandler READ studentDiscussListViewHandler CONSTANT)
    Q_PROPERTY(
        HxDiscussListViewHandler *teacherDiscussListViewHandler READ teacherDiscussListViewHandler CONSTANT)
    Q_PROPERTY(HxQuestionAnswerListViewHandler *questionAnswerListViewHandler READ
                   questionAnswerListViewHandler CONSTANT)
    Q_PROPERTY(HxStudentListViewHandler *studentListViewHandler READ studentListViewHandler CONSTANT)
    Q_PROPERTY(HxTeacherListViewHandler *teacherListViewHandler READ teacherListViewHandler CONSTANT)
    Q_PROPERTY(
        HxTeacherListViewHandler *teacherListViewHandlerWhenAt READ teacherListViewHandlerWhenAt CONSTANT)
    Q_PROPERTY(
        HxQuestionAnswerListViewHandler *allQuestionListViewHandler READ allQuestionListViewHandler CONSTANT)
    Q_PROPERTY(HxQuestionAnswerListViewHandler *noAnswerQuestionListViewHandler READ
                   noAnswerQuestionListViewHandler CONSTANT)
    Q_PROPERTY(HxAnswerMessageInterface *answerMessageInterface READ answerMessageInterface CONSTANT)
    Q_PROPERTY(HxBanAllMessageInterface *banAllMessageInterface READ banAllMessageInterface CONSTANT)
    Q_PROPERTY(HxBanOneMessageInterface *banOneMessageInterface READ banOneMessageInterface CONSTANT)
    Q_PROPERTY(
        HxBanQuestionMessageInterface *banQuestionMessageInterface READ banQuestionMessageInterface CONSTANT)
    Q_PROPERTY(HxCallMessageInterface *callMessageInterface READ callMessageInterface CONSTANT)
    Q_PROPERTY(HxCreateAnnouncementMessageInterface *createAnnouncementMessageInterface READ
                   createAnnouncementMessageInterface CONSTANT)
    Q_PROPERTY(HxDeleteAnnouncementMessageInterface *deleteAnnouncementMessageInterface READ
                   deleteAnnouncementMessageInterface CONSTANT)
    Q_PROPERTY(HxExchangeMicrophoneMessageInterface *exchangeMicrophoneMessageInterface READ
                   exchangeMicrophoneMessageInterface CONSTANT)
    Q_PROPERTY(HxHandsupMessageInterface *handsupMessageInterface READ handsupMessageInterface CONSTANT)
    Q_PROPERTY(HxLoginMessageInterface *loginMessageInterface READ loginMessageInterface CONSTANT)
    Q_PROPERTY(HxLogoutMessageInterface *logoutMessageInterface READ logoutMessageInterface CONSTANT)
    Q_PROPERTY(HxNicknameUpdateMessageInterface *nicknameUpdateMessageInterface READ
                   nicknameUpdateMessageInterface CONSTANT)
    Q_PROPERTY(HxOustMessageInterface *oustMessageInterface READ oustMessageInterface CONSTANT)
    Q_PROPERTY(HxQuestionMessageInterface *questionMessageInterface READ questionMessageInterface CONSTANT)
    Q_PROPERTY(HxSpeakIntervalMessageInterface *speakIntervalMessageInterface READ
                   speakIntervalMessageInterface CONSTANT)
    Q_PROPERTY(HxStudentMessageInterface *studentMessageInterface READ studentMessageInterface CONSTANT)
    Q_PROPERTY(HxTeacherMessageInterface *teacherMessageInterface READ teacherMessageInterface CONSTANT)
    Q_PROPERTY(HxGetAnnouncementData *getAnnouncementData READ getAnnouncementData CONSTANT)
    Q_PROPERTY(HxGetBanAllData *getBanAllData READ getBanAllData CONSTANT)
    Q_PROPERTY(HxGetBanQuestionData *getBanQuestionData READ getBanQuestionData CONSTANT)
    Q_PROPERTY(HxGetBaseTime *getBaseTime READ getBaseTime CONSTANT)
    Q_PROPERTY(HxGetMemberListData *getMemberListData READ getMemberListData CONSTANT)
    Q_PROPERTY(HxGetQuestionData *getQuestionData READ getQuestionData CONSTANT)
    Q_PROPERTY(HxGetSpeakIntervalData *getSpeakIntervalData READ getSpeakIntervalData CONSTANT)
    Q_PROPERTY(HxActivePusherInfo *activePusherInfo READ activePusherInfo CONSTANT)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString userID READ userID WRITE setUserID NOTIFY userIDChanged)
    Q_PROPERTY(QString userType READ userType WRITE setUserType NOTIFY userTypeChanged)
    Q_PROPERTY(QString roomID READ roomID WRITE setRoomID NOTIFY roomIDChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString activePusher READ activePusher WRITE setActivePusher NOTIFY activePusherChanged)
    Q_PROPERTY(bool isExchangingMicrophone READ isExchangingMicrophone WRITE setIsExchangingMicrophone NOTIFY
                   isExchangingMicrophoneChanged)
    Q_PROPERTY(QString picturesPath READ picturesPath CONSTANT)
    Q_PROPERTY(
        bool screenshotActive READ screenshotActive WRITE setScreenshotActive NOTIFY screenshotActiveChanged)
    Q_PROPERTY(QString callerName READ callerName WRITE setCallerName NOTIFY callerNameChanged)
    Q_PROPERTY(QString callerID READ callerID WRITE setCallerID NOTIFY callerIDChanged)
    Q_PROPERTY(QString callStatus READ callStatus WRITE setCallStatus NOTIFY callStatusChanged)
    Q_PROPERTY(qlonglong baseTime READ baseTime WRITE setBaseTime NOTIFY baseTimeChanged)

public:
    // The default parent allows construction without arguments, and explicit keeps a plain QObject
    // pointer from turning into a kernel by an implicit conversion.
    explicit HxChatKernel(QObject *parent = nullptr);
    // Declared here and defined where HxChatKernelPrivate is complete: d_ptr deletes that object,
    // and QScopedPointer refuses to compile a delete of an incomplete type. Defaulting the
    // destructor in this header would break each source that includes only this one.
    ~HxChatKernel() override;

    // Fetch the pointer at each use and test it for null instead of storing it, because the answer
    // changes during a run. With kernel A built first and B second it gives B; once B is destroyed
    // it gives A, and after A it gives null.
    static HxChatKernel *instance();

    // The accessors are const but hand out non-const pointers, so a const kernel still lets the
    // caller change the object behind them. Callers must not delete what they get, since every
    // other reader holds the same pointer. QML does not take ownership either, because the objects
    // are read as properties and not returned from an invokable call.
    HxAnnouncementListViewHandler *announcementListViewHandler() const;
    HxDiscussListViewHandler *studentDiscussListViewHandler() const;
    // Has the same return type as the student accessor, so the compiler does not notice when the
    // two are swapped.
    HxDiscussListViewHandler *teacherDiscussListViewHandler() const;
    HxQuestionAnswerListViewHandler *questionAnswerListViewHandler() const;
    HxStudentListViewHandler *studentListViewHandler() const;
    HxTeacherListViewHandler *teacherListViewHandler() const;
    // A second handler with its own field, apart from teacherListViewHandler(). Both have the same
    // type, so code that mixes them up still compiles and works on the wrong list.
    HxTeacherListViewHandler *teacherListViewHandlerWhenAt() const;
    // This handler, noAnswerQuestionListViewHandler() and questionAnswerListViewHandler() are
    // three separate objects of one class; a change made through one pointer is not a change to
    // the others.
    HxQuestionAnswerListViewHandler *allQuestionListViewHandler() const;
    HxQuestionAnswerListViewHandler *noAnswerQuestionListViewHandler() const;
    HxAnswerMessageInterface *answerMessageInterface() const;
    HxBanAllMessageInterface *banAllMessageInterface() const;
    HxBanOneMessageInterface *banOneMessageInterface() const;
    HxBanQuestionMessageInterface *banQuestionMessageInterface() const;
    HxCallMessageInterface *callMessageInterface() const;
    HxCreateAnnouncementMessageInterface *createAnnouncementMessageInterface() const;
    HxDeleteAnnouncementMessageInterface *deleteAnnouncementMessageInterface() const;
    HxExchangeMicrophoneMessageInterface *exchangeMicrophoneMessageInterface() const;
    HxHandsupMessageInterface *handsupMessageInterface() const;
    HxLoginMessageInterface *loginMessageInterface() const;
    HxLogoutMessageInterface *logoutMessageInterface() const;
    HxNicknameUpdateMessageInterface *nicknameUpdateMessageInterface() const;
    HxOustMessageInterface *oustMessageInterface() const;
    HxQuestionMessageInterface *questionMessageInterface() const;
    HxSpeakIntervalMessageInterface *speakIntervalMessageInterface() const;
    HxStudentMessageInterface *studentMessageInterface() const;
    HxTeacherMessageInterface *teacherMessageInterface() const;
    // In this group "get" belongs to the name of the object. Like the accessors above, each
    // returns a pointer to a loader and not the loaded data.
    HxGetAnnouncementData *getAnnouncementData() const;
    HxGetBanAllData *getBanAllData() const;
    HxGetBanQuestionData *getBanQuestionData() const;
    // Returns the loader object; the number itself is read with baseTime().
    HxGetBaseTime *getBaseTime() const;
    HxGetMemberListData *getMemberListData() const;
    HxGetQuestionData *getQuestionData() const;
    HxGetSpeakIntervalData *getSpeakIntervalData() const;
    HxActivePusherInfo *activePusherInfo() const;
    QString userName() const;
    // Because an equal value sends no signal, QML may bind this property in both directions: the
    // second assignment finds the same text and the round ends there. The same holds for the other
    // text setters.
    void setUserName(const QString &userName);
    QString userID() const;
    void setUserID(const QString &userID);
    QString userType() const;
    void setUserType(const QString &userType);
    QString roomID() const;
    void setRoomID(const QString &roomID);
    QString password() const;
    void setPassword(const QString &password);
    QString activePusher() const;
    void setActivePusher(const QString &activePusher);
    bool isExchangingMicrophone() const;
    void setIsExchangingMicrophone(bool exchanging);
    // Declared CONSTANT, so the path has to stay the same for the kernel's whole life; QML
    // bindings would go on showing the first value they read.
    QString picturesPath() const;
    bool screenshotActive() const;
    void setScreenshotActive(bool active);
    QString callerName() const;
    void setCallerName(const QString &callerName);
    QString callerID() const;
    void setCallerID(const QString &callerID);
    QString callStatus() const;
    // The refresh of the caller's mark and the change signal are separate effects. Leaving early
    // on an equal status, as the other setters can, would skip the refresh, while sending the
    // signal for an equal status would break the rule that only changes notify.
    void setCallStatus(const QString &callStatus);
    qlonglong baseTime() const;
    // The value is the starting point from which messageTime() counts on, so it belongs to the
    // moment at which it was set. It reads 0 until a first value arrives. QML numbers are doubles,
    // which carry whole numbers exactly only up to 2 to the power of 53.
    void setBaseTime(qlonglong baseTime);

    // Puts each thumbnail and its full-size picture (the path without
    // "_small") on object storage as "ChatPictures/<file name>".
    void uploadImages(const QStringList &imageList);

    // QML selects the overload by the argument: a string comes here, an array of strings goes to
    // the QStringList form. In C++, taking the address of either one needs qOverload to name the
    // wanted signature.
    Q_INVOKABLE void addStudentImage(const QString &path);
    Q_INVOKABLE void addTeacherImage(const QString &path);
    Q_INVOKABLE void addAnnouncementImage(const QString &path);
    Q_INVOKABLE void insertStudentImage(const QString &path);
    Q_INVOKABLE void insertTeacherImage(const QString &path);
    Q_INVOKABLE void insertAnnouncementImage(const QString &path);
    // Question and answer pictures have the add form only; there is no insert counterpart as there
    // is for the other three kinds.
    Q_INVOKABLE void addQuestionAnswerImage(const QString &path);
    Q_INVOKABLE void addStudentImage(const QStringList &imageList);
    Q_INVOKABLE void addTeacherImage(const QStringList &imageList);
    Q_INVOKABLE void addAnnouncementImage(const QStringList &imageList);
    Q_INVOKABLE void insertStudentImage(const QStringList &imageList);
    Q_INVOKABLE void insertTeacherImage(const QStringList &imageList);
    Q_INVOKABLE void insertAnnouncementImage(const QStringList &imageList);
    Q_INVOKABLE void addQuestionAnswerImage(const QStringList &imageList);
    // The list is returned by value, so editing the array in QML leaves the kernel's own list as
    // it was. No signal announces a change of these lists, so a binding on the call does not
    // refresh by itself and QML has to call again.
    Q_INVOKABLE QStringList studentImageList() const;
    Q_INVOKABLE QStringList teacherImageList() const;
    Q_INVOKABLE QStringList questionAnswerImageList() const;
    Q_INVOKABLE QStringList announcementImageList() const;
    // "yyyy-MM-dd hh:mm:ss" in local time: the server time counted on from
    // baseTime, or the local clock while no server time is known.
    Q_INVOKABLE QString messageTime() const;
    // A chosen file's URL as a local path; a path given as such stays.
    Q_INVOKABLE QString localFilePath(const QUrl &url) const;

Q_SIGNALS:
    // The change signals carry no value and receivers read the property back. A setter therefore
    // has to store the new value before it emits, or the receivers would still see the old one.
    void userNameChanged();
    void userIDChanged();
    void userTypeChanged();
    void roomIDChanged();
    void passwordChanged();
    void activePusherChanged();
    void isExchangingMicrophoneChanged();
    void screenshotActiveChanged();
    void callerNameChanged();
    void callerIDChanged();
    void callStatusChanged();
    void baseTimeChanged();
    // QML handlers see the list as a JavaScript array and may refer to the arguments by the names
    // given here, so renaming a parameter can break them.
    void atTheTeacher(const QVariantList &atUuids, const QString &atContent);
    // The map reaches QML as a JavaScript object, which lets its keys grow without changing the
    // signal's signature.
    void exchangeMicrophone(const QVariantMap &userInfo);
    // No property keeps this path, so a receiver that connects after the signal was sent does not
    // learn it.
    void screenshotFinished(const QString &path);
    // Like callTip(), a bare prompt with no data: nothing can be read back later, and it counts
    // only for receivers connected at that moment.
    void handsupTip();
    void callTip();

protected:
    // Ticks of every timer started on this object arrive here, because QBasicTimer has no signal
    // of its own. The id in the event, compared with exchangeTimer.timerId(), tells which timer
    // fired.
    void timerEvent(QTimerEvent *event) override;

private Q_SLOTS:
    // Takes no argument, so it can be connected to a signal of any signature, but it has to find
    // the picture by itself. Being private, it is not callable from QML.
    void loadScreenshot();

private:
    // Defines d_func() on top of a member that must be named d_ptr, and makes HxChatKernelPrivate
    // a friend. QObject has a protected d_ptr too, which the one below hides; under another name
    // d_func() would still compile but would cast QObject's private data to the wrong type.
    Q_DECLARE_PRIVATE(HxChatKernel)
    QScopedPointer<HxChatKernelPrivate> d_ptr;
};
