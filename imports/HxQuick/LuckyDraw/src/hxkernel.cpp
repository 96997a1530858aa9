#include "hxkernel.h"

#include "hxlogdatahandler.h"
#include "hxlogdatahandlerlist.h"

namespace {
// Written and read on the GUI thread only.
HxKernel *currentKernel = nullptr;
} // namespace

HxKernel::HxKernel(QObject *parent)
    : QObject(parent)
    , m_logDataHandler(new HxLogDataHandler(this))
    , m_logDataHandlerList(new HxLogDataHandlerList(this))
{
    currentKernel = this;
}

HxKernel::~HxKernel()
{
    // An older kernel going away leaves the newer one in place.
    if (currentKernel == this)
        currentKernel = nullptr;
}

HxKernel *HxKernel::current()
{
    return currentKernel;
}

void HxKernel::setStudentList(const QVariantList &list)
{
    if (m_studentList.isSharedWith(list) || m_studentList == list)
        return;
    m_studentList = list;
    Q_EMIT studentListChanged();
}

void HxKernel::clear()
{
    m_logDataHandler->clear();
}
