#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

// The HTML body of a message built from its content array of
// {"type", "data"} elements ("text", "face", "image", "@"), as every parser
// of rich messages needs it.
//
// What one member typed is shown in every client, so text and nicknames are
// HTML-escaped, a face must be one of face_0.png .. face_47.png (others are
// left out), and picture paths are escaped inside their tag. Each element
// pairs its own "type" with its own "data" (a missing "data" reads as
// empty); an element without a "type" is left out.
struct HxMessageContent
{
    enum Kind {
        Student,
        Teacher,
        Announcement,
        Answer,
        Question,
    };

    QString body;
    // Local paths of the full-size pictures (every "_small" removed).
    QStringList pictures;
    // User ids of the "@" mentions (teacher messages only).
    QStringList atUserIDs;

    static HxMessageContent fromJson(const QJsonArray &content, Kind kind);
};
