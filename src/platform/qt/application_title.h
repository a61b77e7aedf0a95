#pragma once

#include <QString>

namespace tonkel {

// The application's title: the program does not set one, so it is the
// executable's file name.
QString applicationTitle();

} // namespace tonkel
