#include "sfpm/rolepath_p.h"

#include <QMetaProperty>
#include <QObject>
#include <cstring>

namespace hxsfpm {

QObject *objectOf(const QVariant &value)
{
    const int type = value.userType();
    if (type == QMetaType::QObjectStar || (QMetaType::typeFlags(type) & QMetaType::PointerToQObject))
        return *static_cast<QObject *const *>(value.constData());
    if (!value.isValid() || !value.canConvert(QMetaType::QObjectStar))
        return nullptr;
    QVariant converted = value;
    if (!converted.convert(QMetaType::QObjectStar))
        return nullptr;
    return converted.value<QObject *>();
}

namespace {

// QVariant keeps its three-way comparison protected; its public operators
// are thin wrappers over it.
struct VariantComparison : QVariant
{
    static int threeWay(const QVariant &left, const QVariant &right)
    {
        return (left.*(&VariantComparison::compare))(right);
    }
};

template<typename T> int threeWayOf(const QVariant &left, const QVariant &right)
{
    const T a = *static_cast<const T *>(left.constData());
    const T b = *static_cast<const T *>(right.constData());
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int compareVariants(const QVariant &left, const QVariant &right)
{
    // The usual sort keys, two integers or truth values of one type, ordered
    // as QVariant orders them without its dispatch over every type.
    const int type = left.userType();
    if (type == right.userType()) {
        switch (type) {
        case QMetaType::Int:
            return threeWayOf<int>(left, right);
        case QMetaType::UInt:
            return threeWayOf<uint>(left, right);
        case QMetaType::LongLong:
            return threeWayOf<qlonglong>(left, right);
        case QMetaType::ULongLong:
            return threeWayOf<qulonglong>(left, right);
        case QMetaType::Bool:
            return threeWayOf<bool>(left, right);
        default:
            break;
        }
    }
    return VariantComparison::threeWay(left, right);
}

void RolePath::setName(const QString &name)
{
    m_head.clear();
    m_last.clear();
    m_parts.clear();
    const QStringList parts = name.split(QLatin1Char('.'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() < 2)
        return;
    m_head = parts.first();
    m_last = parts.last();
    m_parts.reserve(parts.size() - 1);
    for (int i = 1; i < parts.size(); ++i) {
        Part part;
        part.name = parts.at(i).toLatin1();
        m_parts.append(part);
    }
}

QVariant RolePath::read(QObject *object, int index) const
{
    const Part &part = m_parts.at(index - 1);
    const QMetaObject *metaObject = object->metaObject();
    if (part.metaObject != metaObject) {
        part.metaObject = metaObject;
        part.propertyIndex = metaObject->indexOfProperty(part.name.constData());
    }
    if (part.propertyIndex >= 0) {
        const QMetaProperty property = metaObject->property(part.propertyIndex);
        // A dynamic meta-object may sit at the address of an earlier one.
        if (std::strcmp(property.name(), part.name.constData()) == 0 && property.isReadable())
            return property.read(object);
        part.metaObject = nullptr;
    }
    // Dynamic properties and everything else: QObject's own lookup.
    return object->property(part.name.constData());
}

} // namespace hxsfpm
