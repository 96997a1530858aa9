#pragma once

#include <QObject>
#include <QScopedPointer>

class HxDataIOManagerPrivate;

// Moves a user's offline library between computers: export writes
// "data.json" and the lesson files into an empty folder; import reads such a
// folder of the same user back into the store (in one transaction) and
// copies the files into the download folder. The work runs on Qt's global
// thread pool; every run ends in Complete or Error.
class HxDataIOManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY currentPathChanged)
    Q_PROPERTY(QString savePath READ savePath NOTIFY savePathChanged)
    Q_PROPERTY(IOStatus ioStatus READ ioStatus NOTIFY ioStatusChanged)

public:
    enum IOStatus { Ready = 0, InTransmission = 1, Error = 2, Complete = 3 };
    Q_ENUM(IOStatus)

    explicit HxDataIOManager(QObject *parent = nullptr);
    ~HxDataIOManager() override;

    QString currentPath() const;
    QString savePath() const;
    IOStatus ioStatus() const;

Q_SIGNALS:
    void currentPathChanged();
    void savePathChanged();
    void ioStatusChanged();
    void pathCannotBeDesktop();
    void pathNotExist();
    void pathIsNotEmpty();
    void accountMismatch();
    void beginImport();
    void endImport();
    void importFileError();
    void beginExport();
    void endExport();

public Q_SLOTS:
    void setSavePath(const QString &v, bool isExport);
    void setSavePath(const QString &v);
    void exportData();
    void importData();

private:
    QScopedPointer<HxDataIOManagerPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxDataIOManager)
    friend class HxDataIOManagerPrivate;
};
