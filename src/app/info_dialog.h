#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tonkel {

// The Info dialog: created hidden at start-up, shown modally on request,
// hidden (not destroyed) when closed.
class InfoDialog final : public QDialog {
    Q_OBJECT

public:
    explicit InfoDialog(QWidget* parent = nullptr);

    QLabel* titleLabel;
    QLabel* termsLabel;
    QLabel* dateLabel;
    QLabel* authorLabel;
    QLabel* contactLabel;
    QPushButton* closeButton;

    // Shows the dialog and returns when it has been closed. Centred on the
    // screen the first time, then where it was last left.
    void showModal();
    void closeButtonClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool placed_ = false;
};

} // namespace tonkel
