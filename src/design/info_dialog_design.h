#pragma once

#include "design/form_design.h"

namespace tonkel {

// The Info dialog's controls, in the order of its design.
enum class InfoControl { Title, Terms, Date, Author, Contact, CloseButton };

const FormDesign& infoDialogDesign();
const ControlDesign& infoDialogControl(InfoControl control);

} // namespace tonkel
