#pragma once

#include <QPointer>
#include <QWidget>

namespace Ui {
class HxSetUpFinishedPage;
}

// Page 1: the result of a failed run, with a new download after a download
// failure and a close otherwise.
class HxSetUpFinishedPage : public QWidget
{
    Q_OBJECT

public:
    explicit HxSetUpFinishedPage(QWidget *window, QWidget *parent = nullptr);
    ~HxSetUpFinishedPage() override;

    void setResult(int code);
    int result() const { return m_result; }

Q_SIGNALS:
    void sigMinClicked();
    void sigClosedClicked();
    void sigReDownload();

public Q_SLOTS:
    void slotMinClicked();
    void on_finisheBtn_clicked();
    void on_cancelBtn_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::HxSetUpFinishedPage *ui;
    QPointer<QWidget> m_window;
    int m_result = 0;
};
