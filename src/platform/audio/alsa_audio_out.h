/*
 * Accepts each buffer unread and ignores start and pause, so of these overrides only opening can
 * fail.
 */
#pragma once

#include "platform/audio/audio_out.h"

namespace tonkel {

class AlsaAudioOut final : public TAudioOut {
protected:
    bool openDevice(QString& error) override;
    bool queueBuffer(int, const std::uint8_t*, int, QString&) override { return true; }
    void startDevice(bool) override {}
    void pauseDevice(bool) override {}
};

} // namespace tonkel
