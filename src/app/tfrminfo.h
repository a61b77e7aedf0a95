#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tonkel {

// The Info dialog: created hidden at start-up, shown modally on request,
// hidden (not destroyed) when closed.
class Tfrminfo final : public QDialog {
    Q_OBJECT

public:
    explicit Tfrminfo(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label5;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* BitBtn1;

    // Shows the dialog and returns when it has been closed. Centred on the
    // screen the first time, then where it was last left.
    void ShowModal();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool placed_ = false;
};

} // namespace tonkel
