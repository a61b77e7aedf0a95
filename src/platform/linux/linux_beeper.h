#pragma once

#include "platform/beeper.h"
#include "platform/linux/beep_output.h"

#include <memory>
#include <vector>

namespace tonkel {

// Beep on Linux: each tone goes to the first way that can sound it, in the
// order given. The program's order is the PC speaker's input device, then
// the sound card, then silence for the tone's duration. No way needs
// special rights; one that cannot be had is passed over without a word.
class LinuxBeeper final : public Beeper {
public:
    LinuxBeeper();
    explicit LinuxBeeper(std::vector<std::unique_ptr<BeepOutput>> outputs);
    ~LinuxBeeper() override;

    void beep(std::uint32_t frequencyHz, std::uint32_t durationMs) override;

private:
    std::vector<std::unique_ptr<BeepOutput>> outputs_;
};

} // namespace tonkel
