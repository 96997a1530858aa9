#pragma once

#include <QObject>
#include <QScopedPointer>

class HxGetQuestionDataPrivate;

// The room's questions and their answers from the web API, page by page,
// numbered on from the process-wide question counter.
class HxGetQuestionData : public QObject
{
    Q_OBJECT
public:
    explicit HxGetQuestionData(QObject *parent = nullptr);
    ~HxGetQuestionData() override;

public Q_SLOTS:
    void slotQueryPartQuestionData();
    void slotGetQuestionData();

private:
    Q_DECLARE_PRIVATE(HxGetQuestionData)
    QScopedPointer<HxGetQuestionDataPrivate> d_ptr;
};
