#ifndef HXTOPALERTSCALL_H
#define HXTOPALERTSCALL_H

#include <QObject>

// Singleton "HxTopAlertsCall": posts a transient message to the HxTopAlertsView
// whose categoryId matches. An alert with the key of one already shown in that
// view replaces it.
class HxTopAlertsCall : public QObject
{
    Q_OBJECT
public:
    enum AlertType { Success, Warning, Danger };
    Q_ENUM(AlertType)

    explicit HxTopAlertsCall(QObject *parent = nullptr);

    Q_INVOKABLE void success(const QString &categoryId, const QString &text, const QString &key = QString());
    Q_INVOKABLE void warning(const QString &categoryId, const QString &text, const QString &key = QString());
    Q_INVOKABLE void danger(const QString &categoryId, const QString &text, const QString &key = QString());

signals:
    void alertRequested(const QString &categoryId, int type, const QString &text, const QString &key);
};

#endif // HXTOPALERTSCALL_H
