#include "platform/audio/alsa_audio_out.h"

namespace tonkel {

bool AlsaAudioOut::openDevice(QString& error)
{
    error = QStringLiteral("not available yet");
    return false;
}

} // namespace tonkel
