/*
 * Exposes three strings to QML as properties that can be read, written and bound to, each with its
 * own change signal. The values sit behind a private object, so their storage can change without
 * recompiling the users of this header.
 */
#pragma once

#include <QObject>
#include <QScopedPointer>

class HxHomepageNewsItemPrivate;

// One entry of the home page's lists: a picture, a title and the address a
// click opens.
class HxHomepageNewsItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString imageUrl READ imageUrl WRITE setImageUrl NOTIFY imageUrlChanged)
    Q_PROPERTY(QString newsTitle READ newsTitle WRITE setNewsTitle NOTIFY newsTitleChanged)
    Q_PROPERTY(QString newsWebkit READ newsWebkit WRITE setNewsWebkit NOTIFY newsWebkitChanged)

public:
    explicit HxHomepageNewsItem(QObject *parent = nullptr);
    // Defined out of line because QScopedPointer deletes the private object here and needs its
    // complete type, which this header only forward-declares.
    ~HxHomepageNewsItem() override;

    QString newsTitle() const;
    void setNewsTitle(const QString &value);
    QString imageUrl() const;
    void setImageUrl(const QString &value);
    QString newsWebkit() const;
    void setNewsWebkit(const QString &value);

Q_SIGNALS:
    void newsTitleChanged();
    void imageUrlChanged();
    void newsWebkitChanged();

private:
    QScopedPointer<HxHomepageNewsItemPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxHomepageNewsItem)
};

// Lets a pointer to an entry travel in a QVariant; the pointer carries no ownership.
Q_DECLARE_METATYPE(HxHomepageNewsItem *)
