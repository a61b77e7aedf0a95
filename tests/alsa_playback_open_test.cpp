#include "platform/alsa/alsa_playback_open.h"
#include "support/sound_server.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <QDir>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace tonkel {
namespace {

using test::ServerKind;
using test::SoundServer;

std::vector<int> threadsOfThisProcess()
{
    std::vector<int> ids;
    for (const QString& name :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.push_back(name.toInt());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Whether this system lets a thread of ours take a real-time priority: a
// thread of its own tries, so the test's thread stays as it was.
bool realTimeGranted()
{
    bool granted = false;
    std::thread([&] {
        sched_param lowest{};
        lowest.sched_priority = sched_get_priority_min(SCHED_FIFO);
        granted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &lowest) == 0;
    }).join();
    return granted;
}

struct PluginThreads {
    ServerKind server;
    bool realTime; // where the system grants it
};

class AlsaPlaybackOpen : public ::testing::TestWithParam<PluginThreads> {};

// PipeWire's plugin feeds the server's graph from threads of its own: where
// the system grants it they run ahead of normal threads. PulseAudio's run
// as the caller does, which costs less. The thread that opened the device
// carries on at its own scheduling either way.
TEST_P(AlsaPlaybackOpen, ThePluginsThreadsRunAsTheirServerNeedsAndTheCallerStaysAsItWas)
{
    const PluginThreads& plugin = GetParam();
    std::unique_ptr<SoundServer> server = SoundServer::create(plugin.server);
    TONKEL_SKIP_UNLESS_SERVER_AVAILABLE(plugin.server);
    ASSERT_TRUE(server->start()) << server->error().toStdString();

    const std::vector<int> before = threadsOfThisProcess();
    snd_pcm_t* pcm = nullptr;
    ASSERT_EQ(openAlsaPlayback(pcm, "default"), 0);
    ASSERT_NE(pcm, nullptr);
    const std::vector<int> after = threadsOfThisProcess();
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);

    std::vector<int> started;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(started));
    EXPECT_FALSE(started.empty()) << "the plugin started no thread of its own";
    const bool granted = realTimeGranted();
    for (int id : started) {
        SCOPED_TRACE(id);
        if (plugin.realTime && granted)
            EXPECT_NE(sched_getscheduler(id), SCHED_OTHER);
        else
            EXPECT_EQ(sched_getscheduler(id), SCHED_OTHER);
    }
    snd_pcm_close(pcm);
    if (plugin.realTime && !granted)
        GTEST_SKIP() << "this system grants no real-time priority: the plugin's "
                        "threads run as the caller does";
}

INSTANTIATE_TEST_SUITE_P(Servers, AlsaPlaybackOpen,
                         ::testing::Values(PluginThreads{ServerKind::PulseAudio, false},
                                           PluginThreads{ServerKind::PipeWire, true}),
                         [](const auto& info) { return std::string(test::nameOf(info.param.server)); });

TEST(AlsaPlaybackOpenFailure, ADeviceThatIsNotThereGivesItsErrorAndTheCallerStaysAsItWas)
{
    // Left over from an earlier stream: a failed open must not leave it.
    snd_pcm_t* pcm = reinterpret_cast<snd_pcm_t*>(1);
    EXPECT_LT(openAlsaPlayback(pcm, "tonkel_no_such_device"), 0);
    EXPECT_EQ(pcm, nullptr);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
}

} // namespace
} // namespace tonkel
