#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QScopedPointer>
#include <QUrl>

class HxFieldEffectManagerPrivate;

// The twelve sounds of the field-effect board and which of them was started
// last (`playIndex`, -1 for none). Moving `playIndex` stops the cell it
// leaves; stop() stops the current one and clears the index.
class HxFieldEffectManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel *fieldEffectModel READ fieldEffectModel CONSTANT)
    Q_PROPERTY(int playIndex READ playIndex WRITE setPlayIndex NOTIFY playIndexChanged)

public:
    explicit HxFieldEffectManager(QObject *parent = nullptr);
    ~HxFieldEffectManager() override;

    QAbstractListModel *fieldEffectModel() const;

    int playIndex() const;
    void setPlayIndex(int index);

    Q_INVOKABLE void stop();

    // The file URL of a local path, for the player's source. Gluing
    // "file:///" to an absolute path would give "file:////...".
    Q_INVOKABLE QUrl localFileUrl(const QString &path) const;

Q_SIGNALS:
    void playIndexChanged();

private:
    QScopedPointer<HxFieldEffectManagerPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxFieldEffectManager)
};
