#pragma once

#include <QObject>
#include <QScopedPointer>

class QAbstractListModel;
class HxOnlineDocsInfoPrivate;

// One opened document: its folder of page pictures, its current page and,
// for a presentation ("ppt", "pptx"), the address of the conversion
// service's page that shows it instead of the pictures.
//
// The conversion service's host comes from the environment variable
// HX_CONVERT_HOST (host[:port]), the same setting the cloud disk uses to
// have documents converted; read whenever an address is made.
//
// GUI thread only.
class HxOnlineDocsInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int animationIndex READ animationIndex WRITE setAnimationIndex NOTIFY animationIndexChanged)
    Q_PROPERTY(bool needCacheUrl READ needCacheUrl NOTIFY needCacheUrlChanged)
    Q_PROPERTY(bool fromThumbnail READ fromThumbnail WRITE setFromThumbnail NOTIFY fromThumbnailChanged)
    Q_PROPERTY(bool isShowPreview READ isShowPreview WRITE setIsShowPreview NOTIFY isShowPreviewChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileNameChanged)
    Q_PROPERTY(QString cacheUrl READ cacheUrl NOTIFY cacheUrlChanged)
    Q_PROPERTY(QString imageSource READ imageSource NOTIFY imageSourceChanged)
    Q_PROPERTY(QString localPath READ localPath WRITE setLocalPath)
    Q_PROPERTY(QAbstractListModel *pageInfos READ pageInfos CONSTANT)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    // Pages are looked for again this often while the folder is incomplete.
    static constexpr int retryIntervalMs = 3000;

    HxOnlineDocsInfo(const QString &path, const QString &link, const QString &name, int number,
                     QObject *parent = nullptr);
    ~HxOnlineDocsInfo() override;

    int count() const;
    void setCount(int count);
    int currentIndex() const;
    void setCurrentIndex(int index);
    int animationIndex() const;
    void setAnimationIndex(int index);
    bool needCacheUrl() const;
    bool fromThumbnail() const;
    void setFromThumbnail(bool value);
    bool isShowPreview() const;
    void setIsShowPreview(bool value);
    QString fileName() const;
    QString cacheUrl() const;
    QString imageSource() const;
    QString localPath() const;
    void setLocalPath(const QString &path);
    QString link() const;
    QAbstractListModel *pageInfos() const;
    bool active() const;
    // Set by the list that holds the document.
    void setActive(bool active);

    // Reads the folder's pictures into pageInfos; the number of pages, or 0
    // while the folder is missing, empty or not yet complete.
    Q_INVOKABLE int getImageList();

public Q_SLOTS:
    void previousPage();
    void nextPage();

Q_SIGNALS:
    void countChanged();
    void currentIndexChanged();
    void animationIndexChanged(bool isAdd);
    void needCacheUrlChanged();
    void fromThumbnailChanged();
    void isShowPreviewChanged();
    void fileNameChanged();
    void cacheUrlChanged();
    void imageSourceChanged();
    void activeChanged();

private:
    Q_DECLARE_PRIVATE(HxOnlineDocsInfo)
    QScopedPointer<HxOnlineDocsInfoPrivate> d_ptr;
};
