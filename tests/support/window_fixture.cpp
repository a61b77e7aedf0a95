#include "support/window_fixture.h"

#include <QPushButton>

namespace tonkel::test {

WindowFixture::WindowFixture(PlatformFamily platformFamily)
{
    auto device = std::make_unique<VirtualWaveOutput>(clock);
    audio = device.get();
    form = std::make_unique<MainWindow>(services(clock, std::move(device), platformFamily), info);
}

WindowFixture::WindowFixture(std::unique_ptr<WaveOutput> waveOutput)
    : form(std::make_unique<MainWindow>(services(clock, std::move(waveOutput)), info))
{
}

WindowFixture::~WindowFixture() = default;

void WindowFixture::pressStart() { form->startButton->click(); }

} // namespace tonkel::test
