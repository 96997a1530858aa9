#pragma once

#include <QPointer>
#include <QWidget>

namespace Ui {
class HxSetUpPage;
}

// Page 0: the product's name, a picture, the status text and the progress.
class HxSetUpPage : public QWidget
{
    Q_OBJECT

public:
    explicit HxSetUpPage(QWidget *window, QWidget *parent = nullptr);
    ~HxSetUpPage() override;

    void setProgress(int percent);
    void setStatusText(const QString &text);
    void setCloseEnabled(bool enabled);

Q_SIGNALS:
    void sigMinClicked();
    void sigClosedClicked();

public Q_SLOTS:
    void slotMinClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::HxSetUpPage *ui;
    QPointer<QWidget> m_window;
};
