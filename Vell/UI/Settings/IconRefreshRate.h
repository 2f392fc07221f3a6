#pragma once

#include <QString>

namespace vell::IconRefreshRate {

// The icon previews' refresh as the layout pane's slider shows it: frames per second against the stored interval
// in seconds, 0 being off either way. Needs no display.

// 1 / interval, or 0 for an interval of 0 or less.
double rate(double interval);
// 1 / rate, or 0 for a rate of 0 or less.
double interval(double rate);
// The whole frames per second of the rate ("%lld fps"), or "Off" for 0.
QString label(double rate);

}  // namespace vell::IconRefreshRate
