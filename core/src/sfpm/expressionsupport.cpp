/*
 * Connects QML expressions to the rows of the proxy model. One function fills a QQmlContext with
 * the values of a row, the other evaluates an expression and reduces its result to a bool. The
 * context has to be filled before the evaluation, since the expression reads the roles from it by
 * name. Neither function keeps state: both work on objects the caller passes in.
 */
#include "sfpm/expressionsupport_p.h"

#include "hxsortfilterproxymodel.h"

#include <QDebug>
#include <QQmlContext>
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
    // hasError() reports on the latest evaluation, so it is asked after evaluate() and before the
    // result is looked at.
    if (expression.hasError()) {
        qWarning() << expression.error();
        return fallback;
    }
    // A result of 0 gives false and 2 gives true, while the text "yes" or undefined goes on to the
    // warning and the fallback.
    if (isTruthValue(result))
        return result.toBool();
    qWarning("%s:%i:%i : Can't convert result to bool", expression.sourceFile().toUtf8().constData(),
             expression.lineNumber(), expression.columnNumber());
    return fallback;
}

void setRowProperties(QQmlContext &context, const HxSortFilterProxyModel &proxyModel,
                      const QModelIndex &sourceIndex)
{
    const bool hasRow = sourceIndex.isValid();
    QVariantMap map;
    const QHash<int, QByteArray> roles = proxyModel.roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        const QString name = QString::fromUtf8(it.value());
        const QVariant value = hasRow ? proxyModel.sourceData(sourceIndex, it.key()) : QVariant();
        context.setContextProperty(name, value);
        map.insert(name, value);
    }
    const int index = hasRow ? sourceIndex.row() : -1;
    // Set after the roles, so a role that is itself called "index" gives way to the row number, in
    // the context and in the map alike.
    context.setContextProperty(QStringLiteral("index"), index);
    map.insert(QStringLiteral("index"), index);
    context.setContextProperty(QStringLiteral("model"), map);
}

} // namespace hxsfpm
