#pragma once

#include <QQuickItem>
#include <QScopedPointer>
#include <QUrl>
#include <QVariantMap>

class HxNativeFileDialogPrivate;

// The operating system's own file dialog, driven from QML: set the title,
// start folder, proposed file name and name filters, call open(), and read
// fileUrl when accepted() arrives. Not blocking. Without a native dialog on
// the platform `valid` is false and nothing ever happens.
//
// The shared part of HxFileOpenDialog and HxFileSaveDialog.
class HxNativeFileDialog : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool valid READ isValid NOTIFY validChanged)
    Q_PROPERTY(QUrl fileUrl READ fileUrl NOTIFY fileUrlChanged)
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(QString filename READ filename WRITE setFilename NOTIFY filenameChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
    Q_PROPERTY(QVariantMap standardPaths READ standardPaths CONSTANT)

public:
    enum Mode { Open, Save };
    ~HxNativeFileDialog() override;

    bool isValid() const;
    QUrl fileUrl() const;
    QString folder() const;
    void setFolder(const QString &folder);
    QString filename() const;
    void setFilename(const QString &filename);
    QString title() const;
    void setTitle(const QString &title);
    QStringList nameFilters() const;
    void setNameFilters(const QStringList &filters);
    // Built afresh at every read: "desktop", "documents", "home", "music",
    // "movies", "pictures", "download", "temp", "cache", "data",
    // "applications".
    QVariantMap standardPaths() const;

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

public Q_SLOTS:
    virtual void accept();
    virtual void reject();

Q_SIGNALS:
    void accepted();
    void rejected();
    void validChanged();
    void fileUrlChanged();
    void folderChanged();
    void filenameChanged();
    void titleChanged();
    void nameFiltersChanged();

protected:
    HxNativeFileDialog(Mode mode, QQuickItem *parent);

    // The open dialog's file mode; the save dialog always takes any file.
    virtual bool selectsMultiple() const { return false; }
    // The native dialog's selection after a confirmation, hidden already.
    QList<QUrl> takeSelection();
    void setFileUrl(const QUrl &url);

private:
    Q_DECLARE_PRIVATE(HxNativeFileDialog)
    QScopedPointer<HxNativeFileDialogPrivate> d_ptr;
};
