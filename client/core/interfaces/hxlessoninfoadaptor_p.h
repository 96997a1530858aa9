/*
 * Keeps the two byte arrays behind HxLessonInfoAdaptor; the virtual destructor lets the adaptor
 * delete a derived private object.
 */
#pragma once

#include "hxlessoninfoadaptor.h"

class HxLessonInfoAdaptorPrivate
{
public:
    explicit HxLessonInfoAdaptorPrivate(HxLessonInfoAdaptor *q)
        : q_ptr(q)
    {
    }

    virtual ~HxLessonInfoAdaptorPrivate() = default;

    HxLessonInfoAdaptor *const q_ptr;
    QByteArray roomInfo = QByteArray();
    QByteArray addressBook = QByteArray();
};
