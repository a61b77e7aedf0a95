/*
 * Measures what a recording of the sink lets a listener hear. hearPlayback() finds the first and
 * last sample that is not zero and collects the long silences between them; asLongAs() and
 * describe() work from that result alone. sinkHeardWrong() puts several recordings of one playback
 * to the same test.
 */
#include "support/heard_playback.h"

#include <algorithm>
#include <cstdio>

namespace tonkel::test {

bool HeardPlayback::asLongAs(std::size_t expectedFrames, std::size_t toleranceFrames) const
{
    const std::size_t n = length();
    // The lengths are unsigned, so the smaller is taken from the larger; a plain difference would
    // wrap.
    const std::size_t error = n > expectedFrames ? n - expectedFrames : expectedFrames - n;
    return heard && holes.empty() && error <= toleranceFrames;
}

std::string HeardPlayback::describe(int rate) const
{
    if (!heard)
        return "nothing heard";
    char text[96];
    std::snprintf(text, sizeof text, "%.2f ms", 1000.0 * static_cast<double>(length()) / rate);
    std::string result = text;
    if (!holes.empty()) {
        std::size_t longest = 0;
        for (const Hole& hole : holes)
            longest = std::max(longest, hole.length);
        std::snprintf(text, sizeof text, ", %zu hole%s (the longest %zu frames)", holes.size(),
                      holes.size() == 1 ? "" : "s", longest);
        result += text;
    }
    return result;
}

HeardPlayback hearPlayback(const std::vector<std::int16_t>& recording)
{
    HeardPlayback heard;
    const auto loud = [](std::int16_t v) { return v != 0; };
    const auto first = std::find_if(recording.begin(), recording.end(), loud);
    if (first == recording.end())
        return heard;
    // base() points one past the sample found, hence the step back. For 0 0 5 0 7 0, first is 2,
    // last is 4 and the length 3.
    const auto last = std::find_if(recording.rbegin(), recording.rend(), loud).base() - 1;
    heard.heard = true;
    heard.first = static_cast<std::size_t>(first - recording.begin());
    heard.last = static_cast<std::size_t>(last - recording.begin());
    for (auto it = first; it != last;) {
        if (*it != 0) {
            ++it;
            continue;
        }
        // The sample at last is not zero, so a run of zeros ends there at the latest and the loop
        // meets last exactly.
        const auto end = std::find_if(it, last, loud);
        const auto zeros = static_cast<std::size_t>(end - it);
        if (zeros >= HoleFrames)
            heard.holes.push_back({static_cast<std::size_t>(it - first), zeros});
        it = end;
    }
    return heard;
}

bool sinkHeardWrong(const std::vector<std::vector<std::int16_t>>& recordings,
                    std::size_t expectedFrames, std::size_t toleranceFrames)
{
    // all_of holds for an empty list, so without this test no recordings at all would count as
    // heard wrong.
    return !recordings.empty() &&
           std::all_of(recordings.begin(), recordings.end(), [&](const std::vector<std::int16_t>& r) {
               return !hearPlayback(r).asLongAs(expectedFrames, toleranceFrames);
           });
}

} // namespace tonkel::test
