/*
 * Holds the Info dialog's design as data and hands out references to the whole form or to one
 * control. Both functions read a single InfoDesign, built on the first call and kept until the
 * program ends.
 */
#include "design/info_dialog_design.h"

#include "design/program_facts.h"

#include <array>
#include <string>

namespace tonkel {
namespace {

using enum ControlKind;

struct InfoDesign {
    std::string title = "Tonkel " + std::string(ProgramVersion);
    // Indexed by InfoControl. The close button is the only control that
    // takes the focus.
    std::array<ControlDesign, 6> controls{{
        {.kind = Label, .objectName = "Label1", .text = title, .left = 15, .top = 8, .font = BigFont},
        {.kind = Label, .objectName = "Label5",
         .text = "Freeware: Weitergabe nur unverändert und kostenlos.", .left = 15, .top = 32,
         .width = 173, .height = 26, .wordWrap = true},
        {.kind = Label, .objectName = "Label2", .text = "07.10.2005", .left = 15, .top = 64,
         .font = MediumFont},
        {.kind = Label, .objectName = "Label3", .text = "Autor: das Tonkel-Team", .left = 15, .top = 80},
        {.kind = Label, .objectName = "Label4", .text = "Kontakt: tonkel@example.org", .left = 15,
         .top = 96},
        {.kind = CloseButton, .objectName = "BitBtn1", .text = "&Schließen", .left = 69, .top = 128,
         .width = 89, .height = 25, .tabPosition = 0},
    }};
    FormDesign form{
        .objectName = "frminfo",
        .caption = "Info",
        .clientWidth = 216,
        .clientHeight = 157,
        .border = BorderStyle::FixedDialog,
        .minimizeBox = false,
        .controls = controls,
    };
};

const InfoDesign& design()
{
    static const InfoDesign info;
    return info;
}

} // namespace

const FormDesign& infoDialogDesign() { return design().form; }

const ControlDesign& infoDialogControl(InfoControl control)
{
    // The enum value is the index: CloseButton is 5, the last of the six rows.
    return design().controls[static_cast<std::size_t>(control)];
}

} // namespace tonkel
