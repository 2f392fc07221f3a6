#pragma once

#include "Vell/UI/Kit/LabelColors.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <string>

class QLabel;
class QWidget;

namespace vell {

class AnnotationView;

// The settings panes' small texts: a label in the font and colour given, wrapping onto as many lines as it needs.
QLabel* makeSettingsText(const QString& text, const QFont& font, QColor colour);

// A small label on a capsule of `fill` (the quaternary fill unless told): its text in the font and colour given,
// padded by the kit's badge padding; a SettingsBadge.
QLabel* makeSettingsBadge(const QString& text, const QFont& font, QColor colour, QColor fill = labelColors::quaternary);

// A settings row spanning its section's width with its description under it, `spacing` points below, in the
// panes' annotation form.
AnnotationView* annotateRow(QWidget* row, const QString& description, int spacing = 2);

// The application's name as every pane's texts name it: the main bundle's display name, found once.
const std::string& settingsAppName();

}  // namespace vell
