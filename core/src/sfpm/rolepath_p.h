#ifndef HXSFPM_ROLEPATH_P_H
#define HXSFPM_ROLEPATH_P_H

#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <QVector>

QT_BEGIN_NAMESPACE
struct QMetaObject;
QT_END_NAMESPACE

namespace hxsfpm {

// The object held in a value: a pointer to a QObject subclass, a QObject*,
// or whatever converts to one; null otherwise.
QObject *objectOf(const QVariant &value);

// Three-way QVariant ordering, as QVariant's own comparison operators give it.
int compareVariants(const QVariant &left, const QVariant &right);

// A role name split at its dots: the head names a role, every further part a
// property of the object found so far. Names with fewer than two parts are
// not paths. Property lookups are remembered per meta-object, because the
// same path is walked for every row of a sort.
class RolePath
{
public:
    RolePath() = default;
    explicit RolePath(const QString &name) { setName(name); }

    void setName(const QString &name);

    bool isPath() const { return !m_parts.isEmpty(); }
    int size() const { return m_parts.size() + 1; }
    const QString &head() const { return m_head; }
    const QString &lastName() const { return m_last; }
    const QByteArray &part(int index) const { return m_parts.at(index - 1).name; }

    // The property named by part 'index' (1 ... size() - 1) of an object.
    QVariant read(QObject *object, int index) const;

private:
    struct Part
    {
        QByteArray name;
        mutable const QMetaObject *metaObject = nullptr;
        mutable int propertyIndex = -1;
    };

    QString m_head;
    QString m_last;
    QVector<Part> m_parts;
};

} // namespace hxsfpm

#endif // HXSFPM_ROLEPATH_P_H
