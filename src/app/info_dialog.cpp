/*
 * Sets the dialog up on demand and runs it modally. Both showModal and showEvent go through build,
 * which does its work once, so the controls exist whichever way the dialog comes to be shown. The
 * widgets outlive a close and serve the next showing.
 */
#include "app/info_dialog.h"

#include "app/form_controls.h"
#include "app/program_icon.h"
#include "design/info_dialog_design.h"
#include "platform/qt_widgets/form_keyboard.h"
#include "platform/qt_widgets/forms.h"

#include <QLabel>
#include <QPushButton>

namespace tonkel {

InfoDialog::InfoDialog(QWidget* parent) : QDialog(parent) {}

void InfoDialog::build()
{
    if (built_)
        return;
    built_ = true;
    const FormDesign& design = infoDialogDesign();
    applyFormDesign(*this, design);
    setWindowIcon(programIcon());
    setFixedSize(design.clientWidth, design.clientHeight);
    setModal(true);

    const std::vector<QWidget*> widgets = buildControls(*this, design.controls);
    // The enumerator is the index into the widgets, so InfoControl must keep the order of
    // design.controls; the static casts below would not notice a mismatch.
    const auto control = [&](InfoControl c) { return widgets[static_cast<std::size_t>(c)]; };
    titleLabel = static_cast<QLabel*>(control(InfoControl::Title));
    termsLabel = static_cast<QLabel*>(control(InfoControl::Terms));
    dateLabel = static_cast<QLabel*>(control(InfoControl::Date));
    authorLabel = static_cast<QLabel*>(control(InfoControl::Author));
    contactLabel = static_cast<QLabel*>(control(InfoControl::Contact));
    closeButton = static_cast<QPushButton*>(control(InfoControl::CloseButton));
    connect(closeButton, &QPushButton::clicked, this, [this] { closeButtonClicked(); });
    installFormKeyboard(*this);
}

void InfoDialog::showModal()
{
    // Built ahead of exec, so the window flags and the fixed size are settled before the dialog
    // becomes visible.
    build();
    exec();
}

void InfoDialog::closeButtonClicked() { close(); }

void InfoDialog::showEvent(QShowEvent* event)
{
    build();
    QDialog::showEvent(event);
    if (!placed_) {
        placed_ = true;
        centreOnScreen(*this);
    }
    closeButton->setFocus();
}

} // namespace tonkel
