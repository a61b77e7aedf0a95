/*
 * Builds the Info dialog once, with its texts and close button, and shows it modally through
 * ShowModal. The button closes the dialog, which ends exec and hides the window, so the same
 * object can be shown again. showEvent runs at each showing: it centres the dialog the first time
 * and gives the button the focus.
 */
#include "app/tfrminfo.h"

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

// The font must be set before adjustSize, which measures the text with it.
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

Tfrminfo::Tfrminfo(QWidget* parent) : QDialog(parent)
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
    Label1 = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Tonkel 1.6a"), 15, 8,
                       uiFont(UiFontSize::Big));
    // A wrapping text needs a given box, here 173 x 26, so this label is not made with makeLabel,
    // whose adjustSize would set the size from the text.
    Label5 = new QLabel(QStringLiteral("Freeware: Weitergabe nur unverändert und kostenlos."), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setFont(normal);
    Label5->setWordWrap(true);
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label5->setGeometry(15, 32, 173, 26);
    Label2 = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("07.10.2005"), 15, 64,
                       uiFont(UiFontSize::Medium));
    Label3 = makeLabel(this, QStringLiteral("Label3"), QStringLiteral("Autor: das Tonkel-Team"), 15,
                       80, normal);
    Label4 = makeLabel(this, QStringLiteral("Label4"),
                       QStringLiteral("Kontakt: tonkel@example.org"), 15, 96, normal);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                              QStringLiteral("&Schließen"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(69, 128, 89, 25);
    // A push button inside a QDialog is auto-default from the start and would become the target of
    // the Enter key, so both flags are cleared.
    BitBtn1->setAutoDefault(false);
    BitBtn1->setDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    installFormKeyboard(*this);
}

void Tfrminfo::ShowModal() { exec(); }

void Tfrminfo::BitBtn1Click() { close(); }

void Tfrminfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!placed_) {
        placed_ = true;
        centreOnScreen(*this);
    }
    BitBtn1->setFocus();
}

} // namespace tonkel
