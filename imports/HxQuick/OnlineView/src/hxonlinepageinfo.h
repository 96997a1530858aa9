#pragma once

#include <QObject>
#include <QScopedPointer>

class HxOnlinePageInfoPrivate;

// One page picture of an online document. `name` is the picture's absolute
// path; `source` is kept for hosts that name a second picture and stays
// empty here.
class HxOnlinePageInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString source READ source NOTIFY sourceChanged)

public:
    explicit HxOnlinePageInfo(QObject *parent = nullptr);
    ~HxOnlinePageInfo() override;

    QString name() const;
    void setName(const QString &name);
    QString source() const;
    void setSource(const QString &source);

Q_SIGNALS:
    void nameChanged();
    void sourceChanged();

private:
    Q_DECLARE_PRIVATE(HxOnlinePageInfo)
    QScopedPointer<HxOnlinePageInfoPrivate> d_ptr;
};
