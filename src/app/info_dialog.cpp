#include "app/info_dialog.h"

#include "app/program_icon.h"
#include "app/ui_font.h"
#include "platform/toolkit/form_keyboard.h"
#include "platform/toolkit/forms.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>

namespace tonkel {
namespace {

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top,
                  const QFont& font)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize();
    return label;
}

} // namespace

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

    closeButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                              QStringLiteral("&Schließen"), this);
    closeButton->setObjectName(QStringLiteral("BitBtn1"));
    closeButton->setGeometry(69, 128, 89, 25);
    closeButton->setAutoDefault(false);
    closeButton->setDefault(false);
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
