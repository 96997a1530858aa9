#pragma once

#include <QQuickItem>
#include <QScopedPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

class HxAbstractFileDialogPrivate;
class QFileDialogOptions;

// What the open and the save dialog share: the platform's own file dialog
// (the platform theme's file-dialog helper, never the widgets' dialog),
// shown without blocking; the answer comes as accepted() or rejected().
//
// Without a helper (a platform that has none, such as offscreen) `valid` is
// false, open(), close(), accept() and reject() do nothing and no signal
// ever comes. GUI thread only.
class HxAbstractFileDialog : public QQuickItem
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
    ~HxAbstractFileDialog() override;

    bool isValid() const;
    QUrl fileUrl() const;
    QString folder() const;
    void setFolder(const QString &folder);
    // A local path, or a bare name that is proposed in the folder above.
    QString filename() const;
    void setFilename(const QString &filename);
    QString title() const;
    void setTitle(const QString &title);
    QStringList nameFilters() const;
    void setNameFilters(const QStringList &filters);
    // The user's standard folders, built afresh at every read.
    static QVariantMap standardPaths();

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
    HxAbstractFileDialog(HxAbstractFileDialogPrivate &dd, QQuickItem *parent);
    // File and accept mode of the dialog kind.
    virtual void prepare(QFileDialogOptions &options) const = 0;
    // The confirmed, non-empty selection.
    virtual void take(const QList<QUrl> &files) = 0;
    void setFileUrl(const QUrl &url);

    QScopedPointer<HxAbstractFileDialogPrivate> d_ptr;

private:
    Q_DECLARE_PRIVATE(HxAbstractFileDialog)
};

// Registers HxFileOpenDialog and HxFileSaveDialog (in that order) as version
// 1.0 of `uri`, and QList<QUrl> as an array for QML.
void hxRegisterFileDialogs(const char *uri);
