#pragma once

#include <QObject>
#include <QScopedPointer>

class HxMiniAppItemPrivate;

// One in-class tool of the stream window's footer. A non-empty condition is
// the reason the tool cannot open now; open() only announces the request.
class HxMiniAppItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString condition READ condition WRITE setCondition NOTIFY conditionChanged)

public:
    HxMiniAppItem(const QString &name, const QString &icon, QObject *parent);
    ~HxMiniAppItem() override;

    QString name() const;
    QString icon() const;
    bool isEnabled() const;
    void setEnabled(bool enabled);
    QString condition() const;
    void setCondition(const QString &condition);

Q_SIGNALS:
    void enabledChanged();
    void conditionChanged();
    void requested();

public Q_SLOTS:
    void open();

private:
    QScopedPointer<HxMiniAppItemPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxMiniAppItem)
};

Q_DECLARE_METATYPE(HxMiniAppItem *)
