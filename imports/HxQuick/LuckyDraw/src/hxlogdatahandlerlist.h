#pragma once

#include "hxlogdatahandler.h"

// The winners of every round of the room, one HxLogDataHandler per round,
// for the log page.
class HxLogDataHandlerList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel *logDataHandlers READ logDataHandlers CONSTANT)

public:
    explicit HxLogDataHandlerList(QObject *parent = nullptr);

    QAbstractListModel *logDataHandlers() const;
    HxListModel<HxLogDataHandler> *list() const { return m_list; }
    // One round per element, each a list of winner maps.
    void fill(const QList<QVariantList> &rounds);
    void clear();

private:
    HxListModel<HxLogDataHandler> *const m_list;
};
