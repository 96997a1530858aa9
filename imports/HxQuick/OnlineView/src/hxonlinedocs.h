#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QUrl>

class QAbstractListModel;
class HxOnlineDocsInfo;
class HxOnlineDocsPrivate;

// The documents opened in the live view, in opening order, with the one
// shown. The host calls load() whenever the cloud disk's active file changes;
// a page number of 0 hides the view, and the view stays hidden when the
// document that was current at that moment is loaded again.
//
// GUI thread only.
class HxOnlineDocs : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QAbstractListModel *docsInfos READ docsInfos CONSTANT)
    Q_PROPERTY(bool canShow READ canShow WRITE setCanShow NOTIFY canShowChanged)

public:
    explicit HxOnlineDocs(QObject *parent = nullptr);
    ~HxOnlineDocs() override;

    int count() const;
    void setCount(int count);
    int currentIndex() const;
    void setCurrentIndex(int index);
    QAbstractListModel *docsInfos() const;
    HxOnlineDocsInfo *docsInfo(int row) const;
    bool canShow() const;
    void setCanShow(bool canShow);
    // The document current when the view was hidden; -1 while it is shown.
    int hiddenIndex() const;

    // A file URL for a local path, for the views' pictures.
    Q_INVOKABLE QUrl fileUrl(const QString &localPath) const;

public Q_SLOTS:
    void load(const QString &path = QString(), const QString &link = QString(),
              const QString &name = QString(), int number = 0);
    void removeCurrentDoc();

Q_SIGNALS:
    void countChanged();
    void currentIndexChanged();
    void canShowChanged();
    // For the host's "thumbnails are still loading" alert.
    void loadingNotCompleted();

private:
    Q_DECLARE_PRIVATE(HxOnlineDocs)
    QScopedPointer<HxOnlineDocsPrivate> d_ptr;
};
