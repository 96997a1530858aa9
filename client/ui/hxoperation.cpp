#include "hxoperation.h"
#include "hxteacherkernel.h"

HxOperation::HxOperation(HxTeacherKernel *parent)
    : QObject(parent)
{
}
