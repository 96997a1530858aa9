#include "sfpm/expressionsupport_p.h"

#include <QDebug>
#include <QQmlError>
#include <QQmlExpression>

namespace hxsfpm {

namespace {

// A text is not a truth value, even though QVariant would turn any text
// into one; numbers are, as in a JavaScript condition.
bool isTruthValue(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace

bool evaluateBool(QQmlExpression &expression, bool fallback)
{
    const QVariant result = expression.evaluate();
    if (expression.hasError()) {
        qWarning() << expression.error();
        return fallback;
    }
    if (isTruthValue(result))
        return result.toBool();
    qWarning("%s:%i:%i : Can't convert result to bool", expression.sourceFile().toUtf8().constData(),
             expression.lineNumber(), expression.columnNumber());
    return fallback;
}

} // namespace hxsfpm
