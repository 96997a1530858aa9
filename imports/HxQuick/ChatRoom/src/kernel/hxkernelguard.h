#pragma once

#include "hxchatkernel.h"

#include <QPointer>

// The kernel current when a listener was made, as long as it is alive and
// still HxChatKernel::instance(): the rule every room listener follows, so
// that with two engines only the current kernel's listeners act.
class HxKernelGuard
{
public:
    HxKernelGuard()
        : m_kernel(HxChatKernel::instance())
    {
    }
    HxChatKernel *kernel() const
    {
        HxChatKernel *kernel = m_kernel.data();
        return kernel && kernel == HxChatKernel::instance() ? kernel : nullptr;
    }

private:
    const QPointer<HxChatKernel> m_kernel;
};
