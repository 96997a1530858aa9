/*
 * Switches a property, found by name, between two stored values; the target is not owned and must
 * outlive any undo or redo.
 */
#include "hxpropertycommand.h"

HxPropertyCommand::HxPropertyCommand(QObject *target, const QByteArray &name, const QVariant &oldValue,
                                     const QVariant &newValue)
    : m_target(target)
    , m_name(name)
    , m_oldValue(oldValue)
    , m_newValue(newValue)
{
}

void HxPropertyCommand::undo()
{
    m_target->setProperty(m_name.constData(), m_oldValue);
}

void HxPropertyCommand::redo()
{
    m_target->setProperty(m_name.constData(), m_newValue);
}
