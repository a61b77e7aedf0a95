#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// libsndfile's handle (SNDFILE), without its header.
struct sf_private_tag;

namespace tonkel {

// Writes a WAV file of 16-bit mono PCM through libsndfile, safely: the
// samples go to a temporary file beside the target, which is flushed to the
// disk and renamed into place only once it is complete. Until then the
// target stays as it was; on any error, or when abandoned, the temporary
// file is removed.
//
// The target "-" is standard output, which may be a pipe that cannot seek
// back to fill in the header's lengths: there the length given at open
// goes into the header before the first sample, and the bytes are the same
// as a file's.
class WavFileWriter {
public:
    struct Sink;

    ~WavFileWriter(); // abandons what is not committed

    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Null, with the reason in `error`, when the file cannot be begun.
    static std::unique_ptr<WavFileWriter> open(const QString& target, std::int32_t frameRate,
                                               std::int64_t frames, QString& error);

    // False once anything failed; error() says what.
    bool write(const std::int16_t* samples, std::size_t count);
    // Completes the file and puts it in place. False: error() says why, and
    // nothing is left behind.
    bool commit();
    // Drops what was written: the temporary file goes, the target stays.
    void abandon();

    // One line: "cannot write <target>: <reason>".
    const QString& error() const { return error_; }

private:
    WavFileWriter(QString target, std::int64_t frames);
    bool begin(std::int32_t frameRate);
    // Opens what the samples go to: a temporary file beside the target, or
    // the target itself where it is standard output, a device or a FIFO.
    bool openTarget();
    // Sends a stream's header, with the lengths it will have at the end.
    bool sendHeader(const std::vector<unsigned char>& finalHeader);
    // The header of a file of frames_ samples, as libsndfile writes it.
    bool probeHeader(std::int32_t frameRate, std::vector<unsigned char>& header) const;
    bool fail(const QString& reason);
    bool failFromSink();
    void closeSoundFile();

    QString target_;
    QString temporaryPath_;
    std::int64_t frames_;
    std::int64_t written_ = 0;
    std::unique_ptr<Sink> sink_;
    sf_private_tag* soundFile_ = nullptr;
    QString error_;
    bool finished_ = false;
};

} // namespace tonkel
