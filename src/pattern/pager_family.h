#pragma once

namespace tonkel {

// The pager families the program knows. The two-tone pagers have no tone C.
enum class PagerFamily {
    ThreeTone, // RE429NT/NT+
    TwoTone,   // RE429/RE329
};

} // namespace tonkel
