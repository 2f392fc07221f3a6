/*
 * Draws each symbol from simple shapes on a grid whose y axis points down. Solid parts are built
 * as paths and go through fill, while outlines use the painter's pen and stay hollow as long as
 * the painter has no brush. Parts that overlap are merged or subtracted as paths before filling,
 * so gaps show whatever lies behind the symbol.
 */
#include "Platform/AppKit/StatusSymbolDrawings.h"

#include "Platform/AppKit/SymbolPainting.h"

#include <cmath>
#include <numbers>

namespace vell::statusSymbols {

namespace {

using symbolPainting::fill;

// An arc of a circle about `centre`, from `startDegrees` sweeping `spanDegrees` anticlockwise.
void drawArc(QPainter& painter, QPointF centre, double radius, double startDegrees, double spanDegrees) {
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt counts angles in sixteenths of a degree from three o'clock, so 45 degrees becomes 720.
    painter.drawArc(box, static_cast<int>(startDegrees * 16), static_cast<int>(spanDegrees * 16));
}

// `charge` runs from 0 to 1 and scales a bar at most 9 units wide: 0.75 gives 6.75, 0.25 gives
// 2.25. A full bar ends at x = 11.5, leaving the same 1.5 margin to the body as on the left.
void drawBattery(QPainter& painter, double charge) {
    const QRectF body(1, 5, 12, 6);
    painter.drawRoundedRect(body, 1.5, 1.5);
    painter.drawLine(QPointF(14.5, 7), QPointF(14.5, 9));
    QPainterPath level;
    level.addRoundedRect(QRectF(2.5, 6.5, 9 * charge, 3), 0.75, 0.75);
    fill(painter, level);
}

}  // namespace

void drawWifi(QPainter& painter) {
    const QPointF base(8, 13);
    // Sweeping from 45 to 135 degrees centres each arc on straight up, above the dot they share as
    // centre.
    for (const double radius : {3.5, 7.0, 10.5}) drawArc(painter, base, radius, 45, 90);
    QPainterPath dot;
    dot.addEllipse(base, 1, 1);
    fill(painter, dot);
}

void drawWifiSlash(QPainter& painter) {
    drawWifi(painter);
    painter.drawLine(QPointF(2.5, 2.5), QPointF(13.5, 13.5));
}

void drawBatteryFull(QPainter& painter) { drawBattery(painter, 1.0); }
void drawBatteryThreeQuarters(QPainter& painter) { drawBattery(painter, 0.75); }
void drawBatteryQuarter(QPainter& painter) { drawBattery(painter, 0.25); }

void drawSpeakerWaves(QPainter& painter) {
    QPainterPath speaker;
    speaker.addPolygon(QPolygonF({QPointF(1.5, 6), QPointF(4, 6), QPointF(7.5, 3), QPointF(7.5, 13), QPointF(4, 10),
                                  QPointF(1.5, 10)}));
    speaker.closeSubpath();
    fill(painter, speaker);
    // From -50 to 50 degrees, so the waves open evenly to the right.
    for (const double radius : {3.0, 5.5}) drawArc(painter, QPointF(8, 8), radius, -50, 100);
}

void drawAntennaWaves(QPainter& painter) {
    QPainterPath head;
    head.addEllipse(QPointF(8, 7), 1.5, 1.5);
    fill(painter, head);
    painter.drawLine(QPointF(8, 8.5), QPointF(8, 14.5));
    for (const double radius : {3.5, 6.0}) {
        drawArc(painter, QPointF(8, 7), radius, -45, 90);
        // From 135 to 225 degrees, the mirror image of the arc on the right.
        drawArc(painter, QPointF(8, 7), radius, 135, 90);
    }
}

void drawMoonFill(QPainter& painter) {
    QPainterPath disc;
    disc.addEllipse(QPointF(8, 8), 6, 6);
    QPainterPath bite;
    bite.addEllipse(QPointF(11.5, 5.5), 5, 5);
    fill(painter, disc.subtracted(bite));
}

void drawAirPods(QPainter& painter) {
    for (const double x : {4.5, 11.5}) {
        QPainterPath bud;
        bud.addEllipse(QPointF(x, 5), 2.5, 2.5);
        // Puts the stem on the inner side of each bud: x from 5 to 6.25 for the left one and from
        // 9.75 to 11 for the right, mirrored about x = 8.
        bud.addRoundedRect(QRectF(x - (x < 8 ? -0.5 : 1.75), 5, 1.25, 8.5), 0.6, 0.6);
        // Merges bud and stem; under the path's default odd-even rule their overlap would stay
        // unfilled.
        fill(painter, bud.simplified());
    }
}

void drawMicFill(QPainter& painter) {
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(5.5, 1, 5, 9), 2.5, 2.5);
    fill(painter, capsule);
    // Anticlockwise from 180 degrees runs through the bottom, so the cradle's lowest point is y =
    // 12, where the stand begins.
    drawArc(painter, QPointF(8, 7.5), 4.5, 180, 180);
    painter.drawLine(QPointF(8, 12), QPointF(8, 15));
}

void drawSunFill(QPainter& painter) {
    QPainterPath disc;
    disc.addEllipse(QPointF(8, 8), 3.25, 3.25);
    fill(painter, disc);
    for (int ray = 0; ray < 8; ++ray) {
        const double angle = ray * std::numbers::pi / 4;
        const QPointF direction(std::cos(angle), std::sin(angle));
        // Rays start 5 units out, clear of the disc's 3.25 radius.
        painter.drawLine(QPointF(8, 8) + direction * 5, QPointF(8, 8) + direction * 7);
    }
}

void drawLockFill(QPainter& painter) {
    // The half circle ends at x = 4.75 and 11.25, where the two lines carry it down to the body.
    drawArc(painter, QPointF(8, 6), 3.25, 0, 180);
    painter.drawLine(QPointF(4.75, 6), QPointF(4.75, 7.5));
    painter.drawLine(QPointF(11.25, 6), QPointF(11.25, 7.5));
    QPainterPath body;
    body.addRoundedRect(QRectF(3, 7.5, 10, 7.5), 1.5, 1.5);
    fill(painter, body);
}

void drawPersonalHotspot(QPainter& painter) {
    // The turn must not reach what the caller draws next. Before it, the links span -6.5 to 1.5
    // and -1.5 to 6.5, so they interlock over 3 units.
    painter.save();
    painter.translate(8, 8);
    painter.rotate(-45);
    painter.drawRoundedRect(QRectF(-6.5, -2, 8, 4), 2, 2);
    painter.drawRoundedRect(QRectF(-1.5, -2, 8, 4), 2, 2);
    painter.restore();
}

void drawAirplane(QPainter& painter) {
    QPainterPath plane;
    plane.addPolygon(QPolygonF({QPointF(8, 1), QPointF(9, 2.5), QPointF(9, 6.5), QPointF(15, 10), QPointF(15, 11),
                                QPointF(9, 9.25), QPointF(9, 12.5), QPointF(10.75, 14), QPointF(10.75, 15),
                                QPointF(8, 14.25), QPointF(5.25, 15), QPointF(5.25, 14), QPointF(7, 12.5),
                                QPointF(7, 9.25), QPointF(1, 11), QPointF(1, 10), QPointF(7, 6.5), QPointF(7, 2.5)}));
    plane.closeSubpath();
    fill(painter, plane);
}

void drawHandTap(QPainter& painter) {
    drawArc(painter, QPointF(7, 4.5), 3.25, 20, 140);
    painter.drawRoundedRect(QRectF(5.75, 3, 2.5, 8), 1.25, 1.25);
    painter.drawRoundedRect(QRectF(5.75, 8, 6.5, 6.5), 2.5, 2.5);
}

void drawBriefcaseFill(QPainter& painter) {
    // The handle's lower edge, at y = 5.5, disappears in the body, which starts at 4.5.
    painter.drawRoundedRect(QRectF(5.5, 2.5, 5, 3), 1, 1);
    QPainterPath body;
    body.addRoundedRect(QRectF(1.5, 4.5, 13, 9.5), 1.75, 1.75);
    fill(painter, body);
}

void drawHouseFill(QPainter& painter) {
    QPainterPath house;
    // The doorway, x from 6.5 to 9.5, is a notch in the outline itself and so stays transparent.
    house.addPolygon(QPolygonF({QPointF(8, 1.5), QPointF(15, 8), QPointF(13, 8), QPointF(13, 14.5), QPointF(9.5, 14.5),
                                QPointF(9.5, 10.5), QPointF(6.5, 10.5), QPointF(6.5, 14.5), QPointF(3, 14.5),
                                QPointF(3, 8), QPointF(1, 8)}));
    house.closeSubpath();
    fill(painter, house);
}

void drawAppleLogo(QPainter& painter) {
    QPainterPath apple;
    apple.addEllipse(QPointF(5.75, 9.25), 4, 5);
    apple.addEllipse(QPointF(10.25, 9.25), 4, 5);
    QPainterPath bite;
    bite.addEllipse(QPointF(15.25, 8.5), 2.25, 2.25);
    // The two halves overlap between x = 6.25 and 9.75; merging them keeps that strip filled
    // before the bite is taken out.
    fill(painter, apple.simplified().subtracted(bite));
    QPainterPath leaf;
    leaf.addEllipse(QRectF(8, 0.75, 3, 3.5));
    fill(painter, leaf);
}

}  // namespace vell::statusSymbols
