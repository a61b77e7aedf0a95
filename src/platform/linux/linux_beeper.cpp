/*
 * Offers each tone to a list of outputs in turn and stops at the first whose sound() returns true.
 * The default constructor fills that list with the machine's own outputs; the other constructor
 * takes whatever list it is given.
 */
#include "platform/linux/linux_beeper.h"

#include "platform/linux/beep_silence.h"
#include "platform/linux/beep_sound_card.h"
#include "platform/linux/pc_speaker_event_device.h"

namespace tonkel {
namespace {

std::vector<std::unique_ptr<BeepOutput>> machineOutputs()
{
    std::vector<std::unique_ptr<BeepOutput>> outputs;
    outputs.push_back(std::make_unique<PcSpeakerEventDevice>());
    outputs.push_back(std::make_unique<BeepSoundCard>());
    outputs.push_back(std::make_unique<BeepSilence>());
    return outputs;
}

} // namespace

LinuxBeeper::LinuxBeeper() : LinuxBeeper(machineOutputs()) {}

LinuxBeeper::LinuxBeeper(std::vector<std::unique_ptr<BeepOutput>> outputs)
    : outputs_(std::move(outputs))
{
}

LinuxBeeper::~LinuxBeeper() = default;

void LinuxBeeper::beep(std::uint32_t frequencyHz, std::uint32_t durationMs)
{
    // Each tone starts again at the front, so one tone may fall through to a later output and the
    // next still be taken by an earlier one.
    for (const auto& output : outputs_) {
        if (output->sound(frequencyHz, durationMs))
            return;
    }
}

} // namespace tonkel
