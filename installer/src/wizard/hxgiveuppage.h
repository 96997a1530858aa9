#pragma once

#include <QWidget>

namespace Ui {
class HxGiveUpPage;
}

// The question whether to give the update up; a window of its own.
class HxGiveUpPage : public QWidget
{
    Q_OBJECT

public:
    explicit HxGiveUpPage(QWidget *parent = nullptr);
    ~HxGiveUpPage() override;

Q_SIGNALS:
    void sig_accept();
    void sig_cancel();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void cancel();

    Ui::HxGiveUpPage *ui;
};
