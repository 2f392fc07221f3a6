/*
 * Defines the attributes as one macro list that is expanded twice: here into enumerators, and in
 * Attribute.cpp into the names from which the raw texts are derived. A new X(...) entry therefore
 * supplies both at once. It needs a further entry among the exceptions in Attribute.cpp only where
 * raising the first letter does not give the platform's name. Conversions go through the
 * RawValueTraits specialization, where `of` has a text to give for a member while `from` may find
 * no member for a text.
 */
#pragma once

#include "Shared/Lorvick/RawValue.h"

#include <string_view>

namespace vell::lorvick {

// Attributes of elements: what can be read from them and written to them. Each member's raw text is the platform's
// name for it: "AX" and the member's name with its first letter in upper case, but for the few listed in
// Attribute.cpp.
#define LORVICK_ATTRIBUTE_MEMBERS(X) \
    X(role) X(roleDescription) X(subrole) X(help) X(value) X(minValue) X(maxValue) X(enabled) X(focused) \
    X(parent) X(children) X(window) X(topLevelUIElement) X(selectedChildren) X(visibleChildren) X(position) \
    X(size) X(frame) X(contents) X(title) X(description) X(shownMenu) X(valueDescription) \
    X(sharedFocusElements) X(previousContents) X(nextContents) X(header) X(edited) X(tabs) \
    X(horizontalScrollBar) X(verticalScrollBar) X(overflowButton) X(incrementButton) X(decrementButton) \
    X(filename) X(expanded) X(selected) X(splitters) X(document) X(activationPoint) X(url) X(index) \
    X(rowCount) X(columnCount) X(orderedByRow) X(warningValue) X(criticalValue) X(placeholderValue) \
    X(containsProtectedContent) X(alternateUIVisible) X(titleUIElement) X(servesAsTitleForUIElements) \
    X(linkedUIElements) X(selectedText) X(selectedTextRange) X(numberOfCharacters) X(visibleCharacterRange) \
    X(sharedTextUIElements) X(sharedCharacterRange) X(insertionPointLineNumber) X(selectedTextRanges) \
    X(textInputMarkedRange) X(lineForIndexParameterized) X(rangeForLineParameterized) \
    X(stringForRangeParameterized) X(rangeForPositionParameterized) X(rangeForIndexParameterized) \
    X(boundsForRangeParameterized) X(rtfForRangeParameterized) X(styleRangeForIndexParameterized) \
    X(attributedStringForRangeParameterized) X(fontText) X(foregroundColorText) X(backgroundColorText) \
    X(underlineColorText) X(strikethroughColorText) X(underlineText) X(superscriptText) X(strikethroughText) \
    X(shadowText) X(attachmentText) X(linkText) X(autocorrectedText) X(listItemPrefixText) \
    X(listItemIndexText) X(listItemLevelText) X(misspelledText) X(markedMisspelledText) X(main) X(minimized) \
    X(closeButton) X(zoomButton) X(minimizeButton) X(toolbarButton) X(proxy) X(growArea) X(modal) \
    X(defaultButton) X(cancelButton) X(fullScreenButton) X(fullScreen) X(menuBar) X(windows) X(frontmost) \
    X(hidden) X(mainWindow) X(focusedWindow) X(focusedUIElement) X(extrasMenuBar) X(enhancedUserInterface) \
    X(orientation) X(columnTitles) X(searchButton) X(searchMenu) X(clearButton) X(rows) X(visibleRows) \
    X(selectedRows) X(columns) X(visibleColumns) X(selectedColumns) X(sortDirection) X(selectedCells) \
    X(visibleCells) X(rowHeaderUIElements) X(columnHeaderUIElements) X(cellForColumnAndRowParameterized) \
    X(rowIndexRange) X(columnIndexRange) X(horizontalUnits) X(verticalUnits) X(horizontalUnitDescription) \
    X(verticalUnitDescription) X(layoutPointForScreenPointParameterized) \
    X(layoutSizeForScreenSizeParameterized) X(screenPointForLayoutPointParameterized) \
    X(screenSizeForLayoutSizeParameterized) X(handles) X(disclosing) X(disclosedRows) X(disclosedByRow) \
    X(disclosureLevel) X(allowedValues) X(labelUIElements) X(labelValue) X(matteHole) X(matteContentUIElement) \
    X(markerUIElements) X(markerValues) X(markerGroupUIElement) X(units) X(unitDescription) X(markerType) \
    X(markerTypeDescription) X(identifier) X(focusedApplication) X(functionRowTopLevelElements) \
    X(childrenInNavigationOrder)

// Values follow the list from 0: role is 0, roleDescription 1, subrole 2. Attribute.cpp hands its
// table the names in this same order with no enumerators beside them, so both must go on being
// expanded from the one list. An entry put in the middle renumbers the ones after it.
enum class Attribute {
// Attribute.cpp defines this helper again with a different body, and the action and notification
// lists use the same name, so it must be undefined after each expansion.
#define LORVICK_MEMBER(member) member,
    LORVICK_ATTRIBUTE_MEMBERS(LORVICK_MEMBER)
#undef LORVICK_MEMBER
};

// A specialization has to be declared before anything uses the traits for Attribute, which is why
// it stands beside the enum.
template <>
struct RawValueTraits<Attribute> {
    using Raw = std::string_view;
    // topLevelUIElement gives "AXTopLevelUIElement", with only its first letter changed, while url
    // gives "AXURL" from the exceptions.
    static std::string_view of(Attribute member);
    // The member whose raw text is exactly `raw` (letter case counts); none for any other text.
    static std::optional<Attribute> from(std::string_view raw);
};

}  // namespace vell::lorvick
