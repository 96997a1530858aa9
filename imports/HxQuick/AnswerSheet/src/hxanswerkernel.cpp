/*
 * Keeps the figures the answer pages bind to and makes a kernel reachable from the listeners
 * through one process-wide pointer. The constructor sets that pointer, and the setters signal only
 * real changes.
 */
#include "hxanswerkernel.h"

#include "hxanswerdatahandler.h"

namespace {
// Written and read on the GUI thread only.
HxAnswerKernel *currentKernel = nullptr;
} // namespace

HxAnswerKernel::HxAnswerKernel(QObject *parent)
    : QObject(parent)
    , m_answerDataHandler(new HxAnswerDataHandler(this))
{
    currentKernel = this;
}

HxAnswerKernel::~HxAnswerKernel()
{
    // An older kernel going away leaves the newer one in place.
    if (currentKernel == this)
        currentKernel = nullptr;
}

HxAnswerKernel *HxAnswerKernel::current()
{
    return currentKernel;
}

void HxAnswerKernel::setStatistics(const QVariantMap &statistics)
{
    if (m_statistics == statistics)
        return;
    m_statistics = statistics;
    Q_EMIT statisticsChanged();
}

void HxAnswerKernel::setTotalCount(int count)
{
    if (m_totalCount == count)
        return;
    m_totalCount = count;
    Q_EMIT totalCountChanged();
}

void HxAnswerKernel::setAnsweredCount(int count)
{
    if (m_answeredCount == count)
        return;
    m_answeredCount = count;
    Q_EMIT answeredCountChanged();
}

void HxAnswerKernel::clear()
{
    // The members are written directly because the setters would signal. A later setTotalCount(0)
    // finds no difference and stays silent too, until another number arrives.
    m_answerDataHandler->clear();
    m_statistics.clear();
    m_totalCount = 0;
    m_answeredCount = 0;
}
