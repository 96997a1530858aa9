/*
 * Declares the question list that a view binds to through questionDatas, with the slots that fill
 * it. A question has to be in the list before its answers arrive, as an answer whose row or
 * destMessageID finds no question is dropped and not kept for later.
 */
#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QScopedPointer>
#include <QVariantList>
#include <QVariantMap>

class HxQuestionAnswerListViewHandlerPrivate;

// Questions, each with its answers. The callers keep the counts; no slot
// changes one. isBanQuestion is the room's "is_ask" as the server reports it.
class HxQuestionAnswerListViewHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel *questionDatas READ questionDatas CONSTANT)
    Q_PROPERTY(
        int allQuestionCount READ allQuestionCount WRITE setAllQuestionCount NOTIFY allQuestionCountChanged)
    Q_PROPERTY(int noAnswerQuestionCount READ noAnswerQuestionCount WRITE setNoAnswerQuestionCount NOTIFY
                   noAnswerQuestionCountChanged)
    Q_PROPERTY(int isBanQuestion READ isBanQuestion WRITE setIsBanQuestion NOTIFY isBanQuestionChanged)
public:
    explicit HxQuestionAnswerListViewHandler(QObject *parent = nullptr);
    ~HxQuestionAnswerListViewHandler() override;

    // The same model for the handler's whole life, as CONSTANT promises; its rows change, the
    // pointer does not.
    QAbstractListModel *questionDatas() const;
    int allQuestionCount() const;
    void setAllQuestionCount(int value);
    int noAnswerQuestionCount() const;
    void setNoAnswerQuestionCount(int value);
    int isBanQuestion() const;
    void setIsBanQuestion(int value);

public Q_SLOTS:
    void slotAddAnswerData(const QVariantMap &data);
    // index is the question's row, not its message id.
    void slotAppendAnswerData(int index, const QVariantList &data);
    void slotAppendQuestionData(const QVariantList &data);
    // The only slot that emits signalDataAdded.
    void slotAppendQuestionData(const QVariantMap &data);
    void slotInsertQuestionData(const QVariantMap &data);
    // Removes every question with this id along with its answers; an unknown id changes nothing.
    void slotRemoveQuestionData(qlonglong destMessageID);
    void slotAppendAnswerData(int index, const QVariantMap &data);
    void slotInsertAnswerData(int index, const QVariantMap &data);
    void slotInsertAnswerData(const QVariantMap &data);
    void slotAppendAnswerData(const QVariantMap &data);
    int slotGetAnswerCount(qlonglong id);
    void slotClear();

Q_SIGNALS:
    void allQuestionCountChanged();
    void noAnswerQuestionCountChanged();
    void isBanQuestionChanged();
    void signalDataAdded();

private:
    Q_DECLARE_PRIVATE(HxQuestionAnswerListViewHandler)
    QScopedPointer<HxQuestionAnswerListViewHandlerPrivate> d_ptr;
};
