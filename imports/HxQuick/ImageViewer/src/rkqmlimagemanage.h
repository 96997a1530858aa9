#pragma once

#include <QObject>
#include <QScopedPointer>

class RkQmlImageManagePrivate;

// Brings the "RkQmlImage" image provider into its engine and keeps the list
// of sources served while it lives; when it goes, that list becomes the
// preload list of the next start. The device pixel ratio is one value for
// the whole process (the "@2x" sibling of a source is served at ratio 2).
class RkQmlImageManage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY
                   devicePixelRatioChanged)

public:
    explicit RkQmlImageManage(QObject *parent = nullptr);
    ~RkQmlImageManage() override;

    double devicePixelRatio() const;
    void setDevicePixelRatio(double ratio);

Q_SIGNALS:
    void devicePixelRatioChanged(double devicePixelRatio);

private:
    Q_DECLARE_PRIVATE(RkQmlImageManage)
    QScopedPointer<RkQmlImageManagePrivate> d_ptr;
};
