#ifndef HXSFPM_EXPRESSIONSUPPORT_P_H
#define HXSFPM_EXPRESSIONSUPPORT_P_H

#include <QVariant>

QT_BEGIN_NAMESPACE
class QModelIndex;
class QQmlContext;
class QQmlExpression;
QT_END_NAMESPACE

namespace hxsfpm {

class HxSortFilterProxyModel;

// Evaluates a boolean QML expression once. An evaluation error is written to
// the warning output as the QML error, and a result that is not a boolean or
// a number logs "Can't convert result to bool"; both give the fallback.
bool evaluateBool(QQmlExpression &expression, bool fallback);

// Gives an expression's context the row it reads: every role of the proxy
// model by name, "index", and "model" holding the same as a map. Without a
// row (an invalid index) every value is invalid and "index" is -1: what the
// tracking expressions are evaluated on.
void setRowProperties(QQmlContext &context, const HxSortFilterProxyModel &proxyModel,
                      const QModelIndex &sourceIndex);

} // namespace hxsfpm

#endif // HXSFPM_EXPRESSIONSUPPORT_P_H
