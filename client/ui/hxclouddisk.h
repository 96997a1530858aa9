#pragma once

#include <QObject>

class HxTeacherKernel;

// Stands in until its own work lands: the kernel owns one and QML reaches
// it as HxKernel.cloudDisk.
class HxCloudDisk : public QObject
{
    Q_OBJECT

public:
    explicit HxCloudDisk(HxTeacherKernel *parent);
};
