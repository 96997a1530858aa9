#pragma once

#include "hxsendmessage.h"

// The chat message of one board: published on "<topic prefix><room>" and
// parsed into the map the board's discussion list takes. The student and
// teacher boards differ only in path, topic and what the teacher message
// adds for mentions.
class HxSendBoardMessage : public HxSendMessage
{
    Q_OBJECT
public:
    void send(HxSendMessageManager *manager) override;
    QVariantMap parse(HxSendMessageManager *manager) override;

    // "hh:mm:ss" of "yyyy-MM-dd hh:mm:ss"; empty unless exactly one blank
    // separates two parts.
    static QString timeOfDay(const QString &time);
    // A role outside the four is shown as a student's: a member cannot make
    // his message look like an announcement.
    static QString shownUserType(const QString &userType);

protected:
    HxSendBoardMessage(const QString &path, const QString &topicPrefix, bool teacherBoard, QObject *parent);

private:
    const QString m_path;
    const QString m_topicPrefix;
    const bool m_teacherBoard;
};

class HxSendStudentMessage : public HxSendBoardMessage
{
    Q_OBJECT
public:
    explicit HxSendStudentMessage(QObject *parent = nullptr);
};

class HxSendTeacherMessage : public HxSendBoardMessage
{
    Q_OBJECT
public:
    explicit HxSendTeacherMessage(QObject *parent = nullptr);

    // The plain-text line the host window alerts a mentioned teacher with.
    static QString summary(const QJsonObject &data);
};
