#include "platform/qt_widgets/form_keyboard.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QList>
#include <QPushButton>

namespace tonkel {
namespace {

bool hasAccessKey(const QString& caption, QChar letter)
{
    const QKeySequence accessKey = QKeySequence::mnemonic(caption);
    return !accessKey.isEmpty() &&
           static_cast<char32_t>(accessKey[0].key()) == letter.toUpper().unicode();
}

bool usable(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

// Where a caption's access key leads: the button itself, or the control that
// a label names.
QWidget* accessKeyTarget(QWidget& w, QChar letter)
{
    if (auto* button = qobject_cast<QAbstractButton*>(&w))
        return hasAccessKey(button->text(), letter) ? button : nullptr;
    if (auto* label = qobject_cast<QLabel*>(&w)) {
        if (usable(label->buddy()) && hasAccessKey(label->text(), letter))
            return label->buddy();
    }
    return nullptr;
}

class FormKeyboard final : public QObject {
public:
    explicit FormKeyboard(QWidget& form) : QObject(&form), form_(form)
    {
        form.installEventFilter(this);
    }

protected:
    // Key presses reach the form itself only when the focused control and
    // its parents have left them unused.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &form_ || event->type() != QEvent::KeyPress)
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return pressFocusedButton();
        case Qt::Key_Escape:
            return true;
        default:
            return useAccessKey(key.text());
        }
    }

private:
    bool pressFocusedButton()
    {
        auto* button = qobject_cast<QPushButton*>(form_.focusWidget());
        if (!usable(button))
            return false;
        button->click();
        return true;
    }

    bool useAccessKey(const QString& text)
    {
        if (text.size() != 1 || !text[0].isPrint() || text[0].isSpace())
            return false;
        QWidget* focused = form_.focusWidget();
        // A control that takes text keeps its letters. Those it takes never
        // get here; this covers a key sent to the form itself.
        if (focused && focused->testAttribute(Qt::WA_InputMethodEnabled))
            return false;

        // In tab order from the control after the focused one, so that
        // presses of a shared key go round the controls that share it.
        QList<QWidget*> targets;
        QWidget* const start = focused ? focused : &form_;
        QWidget* w = start;
        for (qsizetype guard = form_.findChildren<QWidget*>().size() + 1; guard > 0; --guard) {
            w = w->nextInFocusChain();
            if (w->window() == &form_ && usable(w)) {
                QWidget* target = accessKeyTarget(*w, text[0]);
                if (target && !targets.contains(target))
                    targets << target;
            }
            if (w == start)
                break;
        }
        if (targets.isEmpty())
            return false;

        // As Alt+letter does: a button is pressed where the focus stays.
        QWidget* target = targets.first();
        auto* button = qobject_cast<QAbstractButton*>(target);
        if (button && targets.size() == 1)
            button->click();
        else if (target->focusPolicy() != Qt::NoFocus)
            target->setFocus(Qt::ShortcutFocusReason);
        return true;
    }

    QWidget& form_;
};

} // namespace

void installFormKeyboard(QWidget& form) { new FormKeyboard(form); }

} // namespace tonkel
