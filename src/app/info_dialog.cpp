#include "app/info_dialog.h"

#include "app/form_controls.h"
#include "app/program_icon.h"
#include "app/ui_font.h"
#include "platform/toolkit/form_keyboard.h"
#include "platform/toolkit/forms.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>

namespace tonkel {

InfoDialog::InfoDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frminfo"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowIcon(programIcon());
    setFont(uiFont(UiFontSize::Normal));
    // A fixed dialog frame with the close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(216, 157);
    setModal(true);

    const QFont normal = uiFont(UiFontSize::Normal);
    titleLabel = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Tonkel 1.6a"), 15, 8,
                       uiFont(UiFontSize::Big));
    termsLabel = new QLabel(QStringLiteral("Freeware: Weitergabe nur unverändert und kostenlos."), this);
    termsLabel->setObjectName(QStringLiteral("Label5"));
    termsLabel->setFont(normal);
    termsLabel->setWordWrap(true);
    termsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    termsLabel->setGeometry(15, 32, 173, 26);
    dateLabel = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("07.10.2005"), 15, 64,
                       uiFont(UiFontSize::Medium));
    authorLabel = makeLabel(this, QStringLiteral("Label3"), QStringLiteral("Autor: das Tonkel-Team"), 15,
                       80, normal);
    contactLabel = makeLabel(this, QStringLiteral("Label4"),
                       QStringLiteral("Kontakt: tonkel@example.org"), 15, 96, normal);

    closeButton = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("&Schließen"),
                             {69, 128, 89, 25});
    closeButton->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(closeButton, &QPushButton::clicked, this, [this] { closeButtonClicked(); });
    installFormKeyboard(*this);
}

void InfoDialog::showModal() { exec(); }

void InfoDialog::closeButtonClicked() { close(); }

void InfoDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!placed_) {
        placed_ = true;
        centreOnScreen(*this);
    }
    closeButton->setFocus();
}

} // namespace tonkel
