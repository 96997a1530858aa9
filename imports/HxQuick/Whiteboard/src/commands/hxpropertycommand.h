#pragma once

#include <QByteArray>
#include <QUndoCommand>
#include <QVariant>

// Sets one Qt property of an object: the new value on redo, the old one on undo.
class HxPropertyCommand : public QUndoCommand
{
public:
    HxPropertyCommand(QObject *target, const QByteArray &name, const QVariant &oldValue,
                      const QVariant &newValue);

    void undo() override;
    void redo() override;

private:
    QObject *m_target;
    QByteArray m_name;
    QVariant m_oldValue;
    QVariant m_newValue;
};
