#pragma once

#include <QPainter>

// Line drawings of the status symbols the feature tour shows (Wi-Fi, battery, sound, ...), on the 16 by 16 grid
// of the system symbol set, in the painter's pen colour.
namespace vell::statusSymbols {

void drawWifi(QPainter& painter);
void drawWifiSlash(QPainter& painter);
void drawBatteryFull(QPainter& painter);
void drawBatteryThreeQuarters(QPainter& painter);
void drawBatteryQuarter(QPainter& painter);
void drawSpeakerWaves(QPainter& painter);
void drawAntennaWaves(QPainter& painter);
void drawMoonFill(QPainter& painter);
void drawAirPods(QPainter& painter);
void drawMicFill(QPainter& painter);
void drawSunFill(QPainter& painter);
void drawLockFill(QPainter& painter);
void drawPersonalHotspot(QPainter& painter);
void drawAirplane(QPainter& painter);
void drawHandTap(QPainter& painter);
void drawBriefcaseFill(QPainter& painter);
void drawHouseFill(QPainter& painter);
void drawAppleLogo(QPainter& painter);

}  // namespace vell::statusSymbols
