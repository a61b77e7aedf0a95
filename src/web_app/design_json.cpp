/*
 * Serialises the window, dialog and menu designs into one JSON text. designJson creates a small
 * chaining writer and passes it to writeForm for both windows; writeForm in turn calls writeFont
 * for the form and for each control. They all append to the same string, so the calls must follow
 * the order of the finished document: a key, then its value or an opened bracket, with a close for
 * each open.
 */
#include "web_app/design_json.h"

#include "design/info_dialog_design.h"
#include "design/main_window_design.h"
#include "design/menu_design.h"

#include <cstdio>
#include <string_view>

namespace tonkel {
namespace {

// Builds the text in call order and does not check the nesting. first_ is true at the start, after
// an opening bracket and after a key, the places where no comma may come before the next element.
// Inside braces, key("a").value(1).key("b").value(2) yields "a":1,"b":2.
class JsonWriter {
public:
    // Moves the text out, so this must be the last call on the writer.
    std::string take() { return std::move(out_); }

    JsonWriter& raw(std::string_view text)
    {
        out_ += text;
        return *this;
    }
    JsonWriter& key(std::string_view name)
    {
        comma();
        string(name);
        out_ += ':';
        first_ = true; // the value follows without a comma
        return *this;
    }
    JsonWriter& value(std::string_view text)
    {
        comma();
        string(text);
        return *this;
    }
    JsonWriter& value(int number)
    {
        comma();
        out_ += std::to_string(number);
        return *this;
    }
    // Text must arrive as a std::string_view or std::string: a plain const char* would select this
    // overload, because pointer to bool is a built-in conversion and ranks before the one to
    // string_view.
    JsonWriter& value(bool flag)
    {
        comma();
        out_ += flag ? "true" : "false";
        return *this;
    }
    JsonWriter& open(char bracket)
    {
        comma();
        out_ += bracket;
        first_ = true;
        return *this;
    }
    JsonWriter& close(char bracket)
    {
        out_ += bracket;
        // False even after an empty array, because the closed element itself now precedes whatever
        // follows on the outer level.
        first_ = false;
        return *this;
    }

private:
    void comma()
    {
        if (!first_)
            out_ += ',';
        first_ = false;
    }
    // UTF-8 passes through; only what JSON reserves is escaped.
    void string(std::string_view text)
    {
        out_ += '"';
        for (const char c : text) {
            // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the test
            // below 0x20 and be escaped; the cast prevents that.
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += c;
            } else if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out_ += escaped;
            } else {
                out_ += c;
            }
        }
        out_ += '"';
    }

    std::string out_;
    bool first_ = true;
};

std::string_view kindName(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label: return "label";
    case ControlKind::Entry: return "entry";
    case ControlKind::Button: return "button";
    case ControlKind::CloseButton: return "closeButton";
    }
    // Reached by a value that no case names; such a control is described as a label.
    return "label";
}

void writeFont(JsonWriter& json, const FontDesign& font)
{
    json.open('{').key("pixelHeight").value(font.pixelHeight).key("bold").value(font.bold).close('}');
}

void writeForm(JsonWriter& json, const FormDesign& form)
{
    json.open('{')
        .key("objectName").value(form.objectName)
        .key("caption").value(form.caption)
        .key("clientWidth").value(form.clientWidth)
        .key("clientHeight").value(form.clientHeight)
        .key("dialogFrame").value(form.border == BorderStyle::FixedDialog)
        .key("minimizeBox").value(form.minimizeBox)
        .key("font");
    // The key is already written, so the font object follows as its value.
    writeFont(json, form.font);
    json.key("controls").open('[');
    for (const ControlDesign& control : form.controls) {
        json.open('{')
            .key("kind").value(kindName(control.kind))
            .key("objectName").value(control.objectName)
            .key("text").value(control.text)
            .key("left").value(control.left)
            .key("top").value(control.top)
            .key("width").value(control.width)
            .key("height").value(control.height)
            .key("font");
        writeFont(json, control.font);
        json.key("tabPosition").value(control.tabPosition)
            .key("hidden").value(control.hidden)
            .key("upperCase").value(control.upperCase)
            .key("maxCharacters").value(control.maxCharacters)
            .key("wordWrap").value(control.wordWrap)
            .key("hint").value(control.hint)
            .close('}');
    }
    json.close(']').close('}');
}

} // namespace

std::string designJson()
{
    JsonWriter json;
    json.open('{').key("fontFamily").value(FontDesign::Family).key("mainWindow");
    writeForm(json, mainWindowDesign());
    json.key("describedEntries").open('[');
    for (const DescribedEntry& described : DescribedEntries) {
        json.open('{')
            .key("label").value(static_cast<int>(described.label))
            .key("entry").value(static_cast<int>(described.entry))
            .key("note").value(static_cast<int>(described.note))
            .close('}');
    }
    json.close(']').key("infoDialog");
    writeForm(json, infoDialogDesign());
    json.key("menuBar").open('{').key("objectName").value(MainMenuObjectName).key("menus").open('[');
    for (const MenuDesign& menu : mainMenuDesign()) {
        json.open('{')
            .key("objectName").value(menu.objectName)
            .key("caption").value(menu.caption)
            .key("items").open('[');
        for (const MenuItemDesign& item : menu.items) {
            json.open('{')
                .key("command").value(static_cast<int>(item.command))
                .key("objectName").value(item.objectName)
                .key("caption").value(item.caption)
                .key("radio").value(item.radio)
                .key("groupIndex").value(item.groupIndex)
                .close('}');
        }
        json.close(']').close('}');
    }
    // Closes the menus array, the menuBar object and the outermost object, in that order.
    json.close(']').close('}').close('}');
    return json.take();
}

} // namespace tonkel
