#include "platform/sndfile/wav_file_writer.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tonkel {

// Where libsndfile's bytes go: a file it may seek in, or a stream (standard
// output, a device, a FIFO), which is written front to back only. For the
// latter, the header stays here until its lengths are final; after that a
// write at the end goes out and a rewrite of the header is taken only when
// it changes nothing. A probe keeps the first bytes and counts the rest.
struct WavFileWriter::Sink {
    static constexpr sf_count_t ProbeKeeps = 4096;

    enum class Mode {
        File,      // a file of its own, written where libsndfile seeks
        Probe,     // no file: the first bytes are kept, the rest counted
        Holding,   // a stream whose header is held back
        Streaming, // a stream whose header has gone out
    };

    explicit Sink(Mode mode) : mode(mode) {}

    Mode mode;
    int fd = -1;                        // closed at the end (standard output's is a copy)
    std::vector<unsigned char> header;  // the bytes held back, or those sent
    sf_count_t position = 0;
    sf_count_t extent = 0;              // one past the last byte written
    sf_count_t declaredLength = 0;      // the stream's length, once known
    int errorNumber = 0;
    bool headerChanged = false;

    sf_count_t length() const
    {
        if (mode == Mode::File) {
            struct stat st {};
            return fstat(fd, &st) == 0 ? st.st_size : extent;
        }
        return std::max(extent, declaredLength);
    }

    bool writeOut(const unsigned char* data, sf_count_t count, sf_count_t& done)
    {
        done = 0;
        while (done < count) {
            const ssize_t n = ::write(fd, data + done, static_cast<std::size_t>(count - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                errorNumber = n < 0 ? errno : EIO;
                return false;
            }
            done += n;
        }
        return true;
    }

    // A write once the header is out: at the end it goes out; a rewrite of
    // the header must change nothing. False: it would.
    bool writeStreaming(const unsigned char* bytes, sf_count_t count, sf_count_t& done)
    {
        if (position == extent) {
            writeOut(bytes, count, done); // a failure is kept in errorNumber
            return true;
        }
        // Before the first sample libsndfile writes the header as it stands
        // then, with no data counted; the final one, written at the end,
        // must be the one that went out.
        if (position + count <= static_cast<sf_count_t>(header.size()) &&
            (extent == static_cast<sf_count_t>(header.size()) ||
             std::equal(bytes, bytes + count, header.begin() + position))) {
            done = count;
            return true;
        }
        headerChanged = true;
        return false;
    }

    sf_count_t write(const void* data, sf_count_t count)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        sf_count_t done = 0;
        switch (mode) {
        case Mode::File:
            writeOut(bytes, count, done);
            position += done;
            extent = std::max(extent, position);
            return done;
        case Mode::Probe: {
            const sf_count_t kept = std::clamp<sf_count_t>(ProbeKeeps - position, 0, count);
            if (kept > 0) {
                if (header.size() < static_cast<std::size_t>(position + kept))
                    header.resize(static_cast<std::size_t>(position + kept));
                std::copy(bytes, bytes + kept, header.begin() + position);
            }
            done = count;
            break;
        }
        case Mode::Holding: {
            const auto end = static_cast<std::size_t>(position + count);
            if (header.size() < end)
                header.resize(end);
            std::copy(bytes, bytes + count, header.begin() + position);
            done = count;
            break;
        }
        case Mode::Streaming:
            if (!writeStreaming(bytes, count, done))
                return 0;
            break;
        }
        position += done;
        extent = std::max(extent, position);
        return done;
    }

    sf_count_t seek(sf_count_t offset, int whence)
    {
        if (mode == Mode::File) {
            const off_t at = lseek(fd, offset, whence);
            if (at < 0)
                return -1;
            position = at;
            return at;
        }
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position : length();
        if (base + offset < 0)
            return -1;
        position = base + offset;
        return position;
    }

    sf_count_t read(void* data, sf_count_t count)
    {
        if (mode != Mode::File)
            return 0; // a written stream is never read back
        const ssize_t n = ::read(fd, data, static_cast<std::size_t>(count));
        if (n > 0)
            position += n;
        return std::max<ssize_t>(n, 0);
    }
};

namespace {

WavFileWriter::Sink& sinkOf(void* user) { return *static_cast<WavFileWriter::Sink*>(user); }

SF_VIRTUAL_IO SinkIo = {
    [](void* user) { return sinkOf(user).length(); },
    [](sf_count_t offset, int whence, void* user) { return sinkOf(user).seek(offset, whence); },
    [](void* data, sf_count_t count, void* user) { return sinkOf(user).read(data, count); },
    [](const void* data, sf_count_t count, void* user) { return sinkOf(user).write(data, count); },
    [](void* user) { return sinkOf(user).position; },
};

QString systemError(int number) { return QString::fromLocal8Bit(std::strerror(number)); }

SF_INFO pcm16Mono(std::int32_t frameRate)
{
    SF_INFO info{};
    info.samplerate = frameRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    return info;
}

// The folder a path names its file in.
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

mode_t currentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace

WavFileWriter::WavFileWriter(QString target, std::int64_t frames)
    : target_(std::move(target)), frames_(frames), sink_(std::make_unique<Sink>(Sink::Mode::File))
{
}

WavFileWriter::~WavFileWriter() { abandon(); }

std::unique_ptr<WavFileWriter> WavFileWriter::open(const QString& target, std::int32_t frameRate,
                                                   std::int64_t frames, QString& error)
{
    std::unique_ptr<WavFileWriter> writer(new WavFileWriter(target, frames));
    if (!writer->begin(frameRate)) {
        error = writer->error();
        return nullptr;
    }
    return writer;
}

bool WavFileWriter::begin(std::int32_t frameRate)
{
    if (!openTarget())
        return false;
    Sink& sink = *sink_;
    const bool stream = sink.mode == Sink::Mode::Holding;
    std::vector<unsigned char> finalHeader;
    if (stream && !probeHeader(frameRate, finalHeader))
        return fail(QStringLiteral("libsndfile made no header"));
    SF_INFO info = pcm16Mono(frameRate);
    soundFile_ = sf_open_virtual(&SinkIo, SFM_WRITE, &info, sink_.get());
    if (!soundFile_)
        return failFromSink();
    return !stream || sendHeader(finalHeader);
}

bool WavFileWriter::openTarget()
{
    Sink& sink = *sink_;
    const QByteArray path = QFile::encodeName(target_);
    // A new file gets the usual permissions; one replaced keeps its own.
    mode_t mode = 0666 & ~currentUmask();
    struct stat existing {};
    if (target_ == QLatin1String("-")) {
        // A copy, so that the end closes this as it closes a device.
        sink.fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (sink.fd < 0)
            return fail(systemError(errno));
        sink.mode = Sink::Mode::Holding;
        return true;
    }
    if (stat(path.constData(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (S_ISDIR(existing.st_mode))
            return fail(systemError(EISDIR));
        // A device or a FIFO is written as it is, front to back; a file
        // renamed over it would replace the device itself.
        sink.fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (sink.fd < 0)
            return fail(systemError(errno));
        sink.mode = Sink::Mode::Holding;
        return true;
    }
    if (S_ISREG(existing.st_mode))
        mode = existing.st_mode & 07777;
    const qsizetype slash = path.lastIndexOf('/');
    QByteArray temporary = folderOf(path) + "/." + path.mid(slash + 1) + ".XXXXXX";
    sink.fd = mkstemp(temporary.data());
    if (sink.fd < 0)
        return fail(systemError(errno));
    temporaryPath_ = QFile::decodeName(temporary);
    if (fchmod(sink.fd, mode) != 0)
        return fail(systemError(errno));
    return true;
}

bool WavFileWriter::sendHeader(const std::vector<unsigned char>& finalHeader)
{
    // The header written at open counts no data; the probe's has the
    // lengths it will have at the end. It goes out in its place.
    Sink& sink = *sink_;
    const std::size_t headerSize = sink.header.size();
    if (finalHeader.size() < headerSize)
        return fail(QStringLiteral("libsndfile made a header of another size"));
    sink.header.assign(finalHeader.begin(), finalHeader.begin() + static_cast<std::ptrdiff_t>(headerSize));
    sink.declaredLength = static_cast<sf_count_t>(headerSize) + frames_ * 2;
    sf_count_t sent = 0;
    sink.mode = Sink::Mode::Streaming;
    if (!sink.writeOut(sink.header.data(), static_cast<sf_count_t>(sink.header.size()), sent))
        return failFromSink();
    sink.extent = static_cast<sf_count_t>(sink.header.size());
    if (sink.position != sink.extent)
        return fail(QStringLiteral("libsndfile did not leave the header where it began"));
    return true;
}

bool WavFileWriter::probeHeader(std::int32_t frameRate, std::vector<unsigned char>& header) const
{
    // libsndfile writes the lengths at the end from the last frame written.
    // It may seek past the end while writing: one silent sample written
    // where the last one goes gives the same header as all of them.
    Sink probe(Sink::Mode::Probe);
    SF_INFO info = pcm16Mono(frameRate);
    SNDFILE* file = sf_open_virtual(&SinkIo, SFM_WRITE, &info, &probe);
    if (!file)
        return false;
    const std::int16_t silence = 0;
    if (frames_ > 0 && (sf_seek(file, frames_ - 1, SEEK_SET) != frames_ - 1 ||
                        sf_write_short(file, &silence, 1) != 1)) {
        sf_close(file);
        return false;
    }
    if (sf_close(file) != 0)
        return false;
    header = std::move(probe.header);
    return true;
}

bool WavFileWriter::write(const std::int16_t* samples, std::size_t count)
{
    if (finished_ || !error_.isEmpty())
        return false;
    if (written_ + static_cast<std::int64_t>(count) > frames_)
        return fail(QStringLiteral("more samples than announced"));
    const sf_count_t done = sf_write_short(soundFile_, samples, static_cast<sf_count_t>(count));
    written_ += done;
    if (done != static_cast<sf_count_t>(count))
        return failFromSink();
    return true;
}

bool WavFileWriter::commit()
{
    if (finished_ || !error_.isEmpty())
        return false;
    if (written_ != frames_)
        return fail(QStringLiteral("%1 of %2 samples written").arg(written_).arg(frames_));
    Sink& sink = *sink_;
    const int closed = sf_close(soundFile_);
    soundFile_ = nullptr;
    if (sink.errorNumber != 0 || sink.headerChanged)
        return failFromSink();
    if (closed != 0)
        return fail(QString::fromLocal8Bit(sf_error_number(closed)));
    if (sink.mode != Sink::Mode::File) {
        const int fd = sink.fd;
        sink.fd = -1;
        if (::close(fd) != 0)
            return fail(systemError(errno));
        finished_ = true;
        return true;
    }
    if (fsync(sink.fd) != 0)
        return fail(systemError(errno));
    const int fd = sink.fd;
    sink.fd = -1;
    if (::close(fd) != 0)
        return fail(systemError(errno));
    const QByteArray temporary = QFile::encodeName(temporaryPath_);
    const QByteArray path = QFile::encodeName(target_);
    if (rename(temporary.constData(), path.constData()) != 0)
        return fail(systemError(errno));
    temporaryPath_.clear();
    finished_ = true;
    // The rename itself lasts once the folder is on the disk too.
    const int folder = ::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        ::close(folder);
    }
    return true;
}

void WavFileWriter::abandon()
{
    closeSoundFile();
    if (sink_->fd >= 0)
        ::close(sink_->fd);
    sink_->fd = -1;
    if (!temporaryPath_.isEmpty())
        unlink(QFile::encodeName(temporaryPath_).constData());
    temporaryPath_.clear();
    finished_ = true;
}

void WavFileWriter::closeSoundFile()
{
    if (soundFile_)
        sf_close(soundFile_);
    soundFile_ = nullptr;
}

bool WavFileWriter::fail(const QString& reason)
{
    if (error_.isEmpty()) {
        error_ = target_ == QLatin1String("-")
                     ? QStringLiteral("cannot write to standard output: %1").arg(reason)
                     : QStringLiteral("cannot write %1: %2").arg(target_, reason);
    }
    abandon();
    return false;
}

bool WavFileWriter::failFromSink()
{
    if (sink_->errorNumber != 0)
        return fail(systemError(sink_->errorNumber));
    if (sink_->headerChanged)
        return fail(QStringLiteral("libsndfile changed the header after it was sent"));
    return fail(QString::fromLocal8Bit(sf_strerror(soundFile_)));
}

} // namespace tonkel
