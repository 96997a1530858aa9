#include "hxclouddisk.h"
#include "hxteacherkernel.h"

HxCloudDisk::HxCloudDisk(HxTeacherKernel *parent)
    : QObject(parent)
{
}
