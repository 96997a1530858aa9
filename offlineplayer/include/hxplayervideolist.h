#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QScopedPointer>
#include <QStringList>

class HxPlayerVideoItem;
class HxPlayerVideoListPrivate;

// The player window's play list: the downloaded lessons to play, the
// current one, its position (saved when the item changes and on close) and
// one learning record per left item. uploadRecordFinished() always follows
// closePlayer(), at the latest after ten seconds.
class HxPlayerVideoList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QAbstractListModel *playlistModel READ playlistModel NOTIFY playlistModelChanged)
    Q_PROPERTY(HxPlayerVideoItem *currentItem READ currentItem NOTIFY currentItemChanged)

public:
    explicit HxPlayerVideoList(QObject *parent = nullptr);
    ~HxPlayerVideoList() override;

    int count() const;
    void setCount(int count);
    int currentIndex() const;
    void setCurrentIndex(int index);
    QAbstractListModel *playlistModel() const;
    HxPlayerVideoItem *currentItem() const;
    // How long a close waits for its record before it reports failure.
    void setCloseTimeout(int msec);

Q_SIGNALS:
    void playlistModelChanged();
    void countChanged();
    void currentIndexChanged();
    void currentItemChanged();
    void uploadRecordFinished(bool success);

public Q_SLOTS:
    void getListModelData(const QStringList &ids);
    void setCurrentPlayItem(int index);
    void closePlayer();
    void updatePostion(double postion);

private:
    QScopedPointer<HxPlayerVideoListPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxPlayerVideoList)
    friend class HxPlayerVideoListPrivate;
};
