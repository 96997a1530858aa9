/*
 * Works out which screen a click belongs to by climbing from the clicked object to the closest
 * attached scope with a non-empty category, then logs the click and emits it with that category.
 * The scopes are only read during the climb; their category is set through the attached property.
 */
#include "hxeventtracking.h"

#include <QJSValue>
#include <QLoggingCategory>
#include <QQuickItem>

Q_LOGGING_CATEGORY(lcEventTracking, "Hx.EventTracking")

HxEventTrackingScope::HxEventTrackingScope(QObject *parent)
    : QObject(parent)
{
}

QString HxEventTrackingScope::category() const
{
    return m_category;
}

void HxEventTrackingScope::setCategory(const QString &category)
{
    if (m_category == category)
        return;
    m_category = category;
    emit categoryChanged();
}

HxEventTrackingScope *HxEventTrackingScope::qmlAttachedProperties(QObject *object)
{
    return new HxEventTrackingScope(object);
}

HxEventTracking::HxEventTracking(QObject *parent)
    : QObject(parent)
{
}

// Visual parents first (an item's QObject parent may be a loader or a
// window), then QObject parents for non-visual objects.
QString HxEventTracking::categoryOf(QObject *item)
{
    for (QObject *o = item; o;) {
        // The false argument looks up an existing scope without creating one, so the climb
        // attaches nothing to the objects it passes.
        auto *scope = qobject_cast<HxEventTrackingScope *>(
            qmlAttachedPropertiesObject<HxEventTrackingScope>(o, false));
        // An empty category does not end the climb: with "" on an inner item and "shop" on an
        // outer one, the result is "shop".
        if (scope && !scope->category().isEmpty())
            return scope->category();
        auto *quickItem = qobject_cast<QQuickItem *>(o);
        o = quickItem && quickItem->parentItem() ? quickItem->parentItem() : o->parent();
    }
    return QString();
}

void HxEventTracking::mouseClicked(QObject *item, const QString &label, const QVariant &data)
{
    const QString category = categoryOf(item);
    // Maps and lists from QML arrive as script values.
    const QVariant plain = data.canConvert<QJSValue>() ? data.value<QJSValue>().toVariant() : data;
    qCInfo(lcEventTracking) << "click" << category << label << plain;
    emit tracked(category, label, plain);
}
