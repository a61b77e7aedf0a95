#include "platform/sndfile/wav_file_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace tonkel::test {
namespace {

// Writes `samples` through a writer for `target` in blocks of 1000.
bool writeAll(const QString& target, const std::vector<std::int16_t>& samples, QString& error)
{
    auto writer = WavFileWriter::open(target, 11025, static_cast<std::int64_t>(samples.size()), error);
    if (!writer)
        return false;
    for (std::size_t at = 0; at < samples.size(); at += 1000) {
        if (!writer->write(samples.data() + at, std::min<std::size_t>(1000, samples.size() - at))) {
            error = writer->error();
            return false;
        }
    }
    if (!writer->commit()) {
        error = writer->error();
        return false;
    }
    return true;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Standard output gets the file's bytes whatever the length: its header,
// learnt before the first sample, has the lengths the file's gets at the
// end. Standard output is a file here, written front to back as a pipe.
TEST(WavFileWriterStream, HeaderMatchesTheFilesForEveryLength)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const std::size_t frames : {0u, 1u, 2u, 999u, 1000u, 4097u, 65537u, 123457u}) {
        SCOPED_TRACE(testing::Message() << frames << " frames");
        std::vector<std::int16_t> samples(frames);
        for (std::size_t n = 0; n < frames; ++n)
            samples[n] = static_cast<std::int16_t>(n * 7919 % 65536 - 32768);

        const QString filePath = dir.filePath(QStringLiteral("file.wav"));
        QString error;
        ASSERT_TRUE(writeAll(filePath, samples, error)) << error.toStdString();

        const QString streamPath = dir.filePath(QStringLiteral("stream.wav"));
        const int streamFd = ::open(QFile::encodeName(streamPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(streamFd, 0);
        const int savedOut = dup(STDOUT_FILENO);
        ASSERT_GE(savedOut, 0);
        dup2(streamFd, STDOUT_FILENO);
        const bool streamed = writeAll(QStringLiteral("-"), samples, error);
        dup2(savedOut, STDOUT_FILENO);
        ::close(savedOut);
        ::close(streamFd);
        ASSERT_TRUE(streamed) << error.toStdString();

        const QByteArray file = contentsOf(filePath);
        EXPECT_EQ(file.size(), static_cast<qsizetype>(44 + 2 * frames));
        EXPECT_TRUE(contentsOf(streamPath) == file);
    }
}

} // namespace
} // namespace tonkel::test
