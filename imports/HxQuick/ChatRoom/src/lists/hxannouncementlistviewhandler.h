/*
 * Gives QML one constant model pointer and slots that change the rows behind it, so a view binds
 * once and follows the model's own signals.
 */
#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QScopedPointer>
#include <QVariantList>
#include <QVariantMap>

class HxAnnouncementListViewHandlerPrivate;

// The room's announcements, row 0 at the top.
class HxAnnouncementListViewHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel *announcementDatas READ announcementDatas CONSTANT)
public:
    explicit HxAnnouncementListViewHandler(QObject *parent = nullptr);
    ~HxAnnouncementListViewHandler() override;

    QAbstractListModel *announcementDatas() const;

public Q_SLOTS:
    void slotAppendData(const QVariantList &data);
    void slotAppendData(const QVariantMap &data);
    // Puts the row at the top, while both append slots put theirs at the bottom.
    void slotInsertData(const QVariantMap &data);
    void slotRemoveDataAtIndex(int index);
    // Removes every row with this id, not just the first.
    void slotRemoveDataAtMessageID(qlonglong messageID);
    void slotClear();

Q_SIGNALS:
    void signalDataAdded(const QString &userID);
    void signalDatasAdded();

private:
    Q_DECLARE_PRIVATE(HxAnnouncementListViewHandler)
    QScopedPointer<HxAnnouncementListViewHandlerPrivate> d_ptr;
};
