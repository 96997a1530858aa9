#pragma once

#include "hxplayervideolist.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>

class QNetworkReply;
template<class T> class HxListModel;

class HxPlayerVideoListPrivate : public QObject
{
    Q_OBJECT

public:
    explicit HxPlayerVideoListPrivate(HxPlayerVideoList *q);

    void setCurrentItem(HxPlayerVideoItem *item);
    // Saves the current item's position; the lesson row with it, for the record.
    QJsonObject savePosition();
    void uploadPlayRecord(const QJsonObject &row);
    // The one answer a close gets.
    void finishClose(bool success);

    HxPlayerVideoList *const q_ptr;
    HxListModel<HxPlayerVideoItem> *playlistModel = nullptr;
    HxPlayerVideoItem *currentItem = nullptr;
    QPointer<QNetworkReply> pendingReply;
    int count = 0;
    int currentIndex = 0;
    bool switching = false;
    bool closing = false;
    QTimer closeTimer;

public Q_SLOTS:
    void onUploadRecordFinished();
    void onUploadRecordError();
};
