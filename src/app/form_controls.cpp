/*
 * Turns design records into live Qt widgets. buildControls picks a maker by the control's kind,
 * then applies what all kinds share: name, font, place, visibility and tab position. Each maker
 * passes the parent to the widget's constructor, so Qt's parent owns the widget and the returned
 * pointers are for access only. applyFormDesign treats the window itself in the same way, but
 * leaves its size alone.
 */
#include "app/form_controls.h"

#include "app/pattern_entry_validator.h"
#include "platform/qt/qt_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <limits>

namespace tonkel {

namespace {

QWidget* makeLabel(QWidget& parent, const ControlDesign& design)
{
    auto* label = new QLabel(toQString(design.text), &parent);
    label->setTextFormat(Qt::PlainText);
    if (design.wordWrap) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    return label;
}

QWidget* makeEntry(QWidget& parent, const ControlDesign& design)
{
    auto* entry = new QLineEdit(toQString(design.text), &parent);
    // QLineEdit cuts text at 32767 characters unless told otherwise. A limit from the design is
    // left to the validator below.
    entry->setMaxLength(std::numeric_limits<int>::max());
    // One validator both capitalises and limits, so an entry that asks just for capitals gets one
    // whose limit is the largest int.
    if (design.upperCase || design.maxCharacters > 0) {
        entry->setValidator(new PatternEntryValidator(
            design.maxCharacters > 0 ? design.maxCharacters : std::numeric_limits<int>::max(), entry));
    }
    if (!design.hint.empty())
        entry->setToolTip(toQString(design.hint));
    return entry;
}

QWidget* makeButton(QWidget& parent, const ControlDesign& design)
{
    auto* button = new QPushButton(toQString(design.text), &parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    if (design.kind == ControlKind::CloseButton)
        button->setIcon(button->style()->standardIcon(QStyle::SP_DialogCloseButton));
    return button;
}

} // namespace

QFont uiFont(const FontDesign& design)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Pixels rather than points, so the text keeps its proportion to controls that are placed by
    // pixel, whatever the screen's resolution setting.
    font.setPixelSize(design.pixelHeight);
    font.setBold(design.bold);
    return font;
}

void applyFormDesign(QWidget& window, const FormDesign& design)
{
    window.setObjectName(toQString(design.objectName));
    window.setWindowTitle(toQString(design.caption));
    window.setFont(uiFont(design.font));
    // A fixed border with the system menu and close box, and a minimise box
    // where the design has one; never a maximise box.
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    flags |= design.border == BorderStyle::FixedDialog ? Qt::Dialog : Qt::Window;
    if (design.minimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    // Qt hides a visible window when its flags change, so the design has to be applied before the
    // window is shown.
    window.setWindowFlags(flags);
}

std::vector<QWidget*> buildControls(QWidget& parent, std::span<const ControlDesign> controls)
{
    std::vector<QWidget*> widgets;
    std::vector<std::pair<int, QWidget*>> tabStops;
    for (const ControlDesign& design : controls) {
        QWidget* widget = nullptr;
        switch (design.kind) {
        case ControlKind::Label: widget = makeLabel(parent, design); break;
        case ControlKind::Entry: widget = makeEntry(parent, design); break;
        case ControlKind::Button:
        case ControlKind::CloseButton: widget = makeButton(parent, design); break;
        }
        widget->setObjectName(toQString(design.objectName));
        // The font comes before the sizing below, because adjustSize measures the text in the
        // widget's current font.
        widget->setFont(uiFont(design.font));
        // One positive dimension is enough for the design's rectangle to be taken as it stands; a
        // control with neither is sized to its contents.
        if (design.width > 0 || design.height > 0) {
            widget->setGeometry(design.left, design.top, design.width, design.height);
        } else {
            widget->move(design.left, design.top);
            widget->adjustSize();
        }
        if (design.hidden)
            widget->hide();
        if (design.tabPosition >= 0)
            tabStops.emplace_back(design.tabPosition, widget);
        // Hidden controls and those outside the tab order are added too, so widgets[i] belongs to
        // controls[i]. Callers index the result by enumerator and depend on this.
        widgets.push_back(widget);
    }
    // setTabOrder links two widgets at a time, so the stops must be sorted first: positions 2, 0,
    // 1 become 0, 1, 2 and give the links 0 to 1 and 1 to 2. With fewer than two stops the loop
    // does nothing.
    std::sort(tabStops.begin(), tabStops.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1].second, tabStops[i].second);
    return widgets;
}

} // namespace tonkel
