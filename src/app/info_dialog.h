#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tonkel {

// The Info dialog: created hidden at start-up, shown modally on request,
// hidden (not destroyed) when closed. Its design is built when it is first
// shown, not at start-up: its close button's picture alone takes as long
// to load as a third of the time before the main window appears.
class InfoDialog final : public QDialog {
    Q_OBJECT

public:
    explicit InfoDialog(QWidget* parent = nullptr);

    // Null until the dialog is first shown.
    QLabel* titleLabel = nullptr;
    QLabel* termsLabel = nullptr;
    QLabel* dateLabel = nullptr;
    QLabel* authorLabel = nullptr;
    QLabel* contactLabel = nullptr;
    QPushButton* closeButton = nullptr;

    // Shows the dialog and returns when it has been closed. Centred on the
    // screen the first time, then where it was last left.
    void showModal();
    void closeButtonClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();

    bool built_ = false;
    bool placed_ = false;
};

} // namespace tonkel
