#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QString>

class HxVersionPrivate;

// The build's identity, read once from ":/version.json", which the build
// writes: "version" ("V" and three numbers), "commitId" (40 hex digits) and
// "buildTime" (local, ISO order, milliseconds). A value the file lacks, or
// all three when the file is missing or malformed, stays empty.
class HxVersion : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString commitId READ commitId CONSTANT)
    Q_PROPERTY(QString buildTime READ buildTime CONSTANT)

public:
    explicit HxVersion(QObject *parent = nullptr);
    ~HxVersion() override;

    QString version() const;
    QString commitId() const;
    QString buildTime() const;

protected:
    HxVersion(HxVersionPrivate &dd, QObject *parent);

private:
    QScopedPointer<HxVersionPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxVersion)
};
