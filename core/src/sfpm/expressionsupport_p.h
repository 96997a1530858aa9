#ifndef HXSFPM_EXPRESSIONSUPPORT_P_H
#define HXSFPM_EXPRESSIONSUPPORT_P_H

#include <QVariant>

QT_BEGIN_NAMESPACE
class QQmlExpression;
QT_END_NAMESPACE

namespace hxsfpm {

// Evaluates a boolean QML expression once. An evaluation error is written to
// the warning output as the QML error, and a result that is not a boolean or
// a number logs "Can't convert result to bool"; both give the fallback.
bool evaluateBool(QQmlExpression &expression, bool fallback);

} // namespace hxsfpm

#endif // HXSFPM_EXPRESSIONSUPPORT_P_H
