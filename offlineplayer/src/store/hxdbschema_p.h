#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <initializer_list>

// The tables of the store's file, their statements, and the columns the
// store's reads select with how each one is handed out.
class HxDBSchema
{
public:
    enum class As { Text, Int, Int64, Bool };
    using Fields = QList<QPair<QString, As>>;

    struct Column
    {
        const char *name;
        const char *type;
    };

    struct Table
    {
        const char *name;
        QList<Column> columns;
        const char *createWarning;
    };

    static const QList<Table> &tables();
    static const Table *findTable(const QString &name);
    static QString createStatement(const Table &table);
    static QString insertStatement(const Table &table);

    static Fields fieldsOf(std::initializer_list<QPair<const char *, As>> list);
    static Fields courseFields();
    static Fields catalogFields();
    static Fields lessonFields();
    // The selected columns of courseFields(), catalogFields() and
    // lessonFields(), in their order.
    static const char courseColumns[];
    static const char catalogColumns[];
    static const char lessonColumns[];
};
