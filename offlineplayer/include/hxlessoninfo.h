#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QVariantList>

class HxLessonInfoPrivate;

// A chapter's lesson titles and lessons ("newapi/lesson/mixedlesson"), from
// the web API or, without a ticket, from the store. Every title and lesson a
// reply brings is written to the store in one transaction.
class HxLessonInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel *lessonTitlesModel READ lessonTitlesModel NOTIFY lessonTitlesModelChanged)
    // The titles and their open lessons as one list, for the lesson page.
    Q_PROPERTY(QAbstractListModel *lessonRowsModel READ lessonRowsModel CONSTANT)
    // True while the web API's answer is awaited or rows are still to be
    // shown: the page shows it is busy.
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)

public:
    explicit HxLessonInfo(QObject *parent = nullptr);
    ~HxLessonInfo() override;

    QAbstractListModel *lessonTitlesModel() const;
    QAbstractListModel *lessonRowsModel() const;
    bool isLoading() const;
    // What onDownloadTitlesInfoFinished() does with a reply body.
    void handleReplyBody(const QByteArray &body);

Q_SIGNALS:
    void lessonTitlesModelChanged();
    void loadingChanged();

public Q_SLOTS:
    void downloadLessonTitles(const QString &id);
    QStringList getVideoPlaylist();
    QStringList getVideoPlaylistViaId(const QString &id);
    QVariantList getListToBeDownloaded();
    void onDownloadTitlesInfoFinished();
    void onDownloadTitlesInfoError();

private:
    QScopedPointer<HxLessonInfoPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxLessonInfo)
};
