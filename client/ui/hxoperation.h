#pragma once

#include <QObject>

class HxTeacherKernel;

// Stands in until its own work lands: the kernel owns one and QML reaches
// it as HxKernel.operation.
class HxOperation : public QObject
{
    Q_OBJECT

public:
    explicit HxOperation(HxTeacherKernel *parent);
};
