#include "app/form_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace tonkel {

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

QLineEdit* makeEntry(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    auto* entry = new QLineEdit(text, parent);
    entry->setObjectName(name);
    entry->setGeometry(geometry);
    entry->setMaxLength(std::numeric_limits<int>::max());
    return entry;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text,
                        const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace tonkel
