#include "web_app/design_json.h"
#include "web_app/web_program.h"

#include <emscripten.h>

#include <memory>
#include <string>

namespace {
std::unique_ptr<tonkel::WebProgram> program;
}

extern "C" {

// The page builds its window from this before main() runs.
EMSCRIPTEN_KEEPALIVE const char* tonkel_design()
{
    static const std::string json = tonkel::designJson();
    return json.c_str();
}

EMSCRIPTEN_KEEPALIVE void tonkel_button_pressed(int control)
{
    if (program)
        program->buttonPressed(control);
}

EMSCRIPTEN_KEEPALIVE void tonkel_menu_chosen(int command)
{
    if (program)
        program->menuChosen(command);
}

EMSCRIPTEN_KEEPALIVE void tonkel_deliver_held_ticks()
{
    if (program)
        program->deliverHeldTicks();
}

} // extern "C"

int main()
{
    // The program lives on after main() returns: the page runs its events.
    program = std::make_unique<tonkel::WebProgram>();
    return 0;
}
