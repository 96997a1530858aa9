/*
 * Stores two byte arrays in the private object and signals a change only when a setter brings
 * different bytes, so writing the same reply twice stays silent. The value is stored before the
 * signal goes out, so a listener that reads back gets the new one.
 */
#include "hxlessoninfoadaptor.h"
#include "hxlessoninfoadaptor_p.h"

namespace {

HxLessonInfoAdaptor *s_instance = nullptr;

} // namespace

HxLessonInfoAdaptor::HxLessonInfoAdaptor(QObject *parent)
    : HxLessonInfoAdaptor(*new HxLessonInfoAdaptorPrivate(this), parent)
{
}

// Takes ownership of `dd`, which a subclass may have extended.
HxLessonInfoAdaptor::HxLessonInfoAdaptor(HxLessonInfoAdaptorPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
    s_instance = this;
}

HxLessonInfoAdaptor::~HxLessonInfoAdaptor()
{
    if (s_instance == this)
        s_instance = nullptr;
}

HxLessonInfoAdaptor *HxLessonInfoAdaptor::instance()
{
    return s_instance;
}

QByteArray HxLessonInfoAdaptor::roomInfo() const
{
    Q_D(const HxLessonInfoAdaptor);
    return d->roomInfo;
}

QByteArray HxLessonInfoAdaptor::addressBook() const
{
    Q_D(const HxLessonInfoAdaptor);
    return d->addressBook;
}

void HxLessonInfoAdaptor::setRoomInfo(const QByteArray &roomInfo)
{
    Q_D(HxLessonInfoAdaptor);
    if (d->roomInfo == roomInfo)
        return;
    d->roomInfo = roomInfo;
    emit roomInfoChanged();
}

void HxLessonInfoAdaptor::setAddressBook(const QByteArray &addressBook)
{
    Q_D(HxLessonInfoAdaptor);
    if (d->addressBook == addressBook)
        return;
    d->addressBook = addressBook;
    emit addressBookChanged();
}
