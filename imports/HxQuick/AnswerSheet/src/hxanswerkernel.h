#pragma once

#include <QObject>
#include <QVariantMap>

class HxAnswerDataHandler;

// The running question's figures for the answer sheet's pages: one per QML
// engine (a singleton), filled by the answer listener. The newest kernel of
// the process is the one the listeners reach through current().
class HxAnswerKernel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(HxAnswerDataHandler *answerDataHandler READ answerDataHandler CONSTANT)
    Q_PROPERTY(QVariantMap statistics READ statistics WRITE setStatistics NOTIFY statisticsChanged)
    Q_PROPERTY(int totalCount READ totalCount WRITE setTotalCount NOTIFY totalCountChanged)
    Q_PROPERTY(int answeredCount READ answeredCount WRITE setAnsweredCount NOTIFY answeredCountChanged)

public:
    explicit HxAnswerKernel(QObject *parent = nullptr);
    ~HxAnswerKernel() override;

    // The kernel made last and still alive, or null.
    static HxAnswerKernel *current();

    HxAnswerDataHandler *answerDataHandler() const { return m_answerDataHandler; }
    QVariantMap statistics() const { return m_statistics; }
    void setStatistics(const QVariantMap &statistics);
    int totalCount() const { return m_totalCount; }
    void setTotalCount(int count);
    int answeredCount() const { return m_answeredCount; }
    void setAnsweredCount(int count);

    // Empties the list and zeroes the figures without change signals: the
    // window is closing, and its bindings keep what they showed.
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void statisticsChanged();
    void totalCountChanged();
    void answeredCountChanged();

private:
    HxAnswerDataHandler *const m_answerDataHandler;
    QVariantMap m_statistics;
    int m_totalCount = 0;
    int m_answeredCount = 0;
};
