#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QString>

class HxFieldEffectItemPrivate;

// One sound of the field-effect board: its display name, the sound file's
// local path and whether its cell shows as playing. The play status is the
// board's own (Stopped 0, Playing 1), not the player status of the live core.
class HxFieldEffectItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString soundUrl READ soundUrl CONSTANT)
    Q_PROPERTY(PlayStatus playStatus READ playStatus WRITE setPlayStatus NOTIFY playStatusChanged)

public:
    enum PlayStatus { Stopped = 0, Playing = 1 };
    Q_ENUM(PlayStatus)

    HxFieldEffectItem(const QString &name, const QString &soundUrl, QObject *parent = nullptr);
    ~HxFieldEffectItem() override;

    QString name() const;
    QString soundUrl() const;
    PlayStatus playStatus() const;
    void setPlayStatus(PlayStatus status);

Q_SIGNALS:
    void playStatusChanged();

private:
    QScopedPointer<HxFieldEffectItemPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxFieldEffectItem)
};
