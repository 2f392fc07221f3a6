#pragma once

#include "Vell/Automation/ImageComparisonMode.h"
#include "Vell/Automation/ImageComparisonReference.h"
#include "Vell/Automation/TriggerCondition.h"

#include <string>

namespace vell {

// What the image editor reads of an image-change condition and how it writes one. A condition of another kind
// reads as watching nothing, fuzzy, without a reference, and every write leaves it as it is, so a late write
// never changes a condition's kind.

std::string watchedImageItem(const TriggerCondition& condition);
// The stored mode; fuzzy when none is stored.
ImageComparisonMode comparisonModeOf(const TriggerCondition& condition);
// Exact comparison over a reference captured before exact hashes were kept: a perceptual hash and no exact one.
bool needsExactRecapture(const TriggerCondition& condition);

// Another watched item: the reference goes (both hashes and the image), even for the identifier already stored;
// the mode stays as stored, an absent one absent.
TriggerCondition withWatchedImageItem(const TriggerCondition& condition, std::string identifier);
// Only the mode changes; the reference stays.
TriggerCondition withComparisonMode(const TriggerCondition& condition, ImageComparisonMode mode);
// The captured reference's hashes and image (none when the capture gave none), the item and mode kept.
TriggerCondition withReference(const TriggerCondition& condition, const ImageComparisonReference& reference);

// What the reference display says when it shows no preview, the first that applies.
enum class ImageReferenceStatus {
    recaptureRequiredForExact,  // needsExactRecapture
    capturedWithoutPreview,     // a perceptual hash is stored
    noReference,
};
ImageReferenceStatus referenceStatus(const TriggerCondition& condition);
// "Recapture required for Exact", "Reference captured — recapture to add preview", "No reference yet", localized.
std::string statusText(ImageReferenceStatus status);
// The help text under the editor for the mode, localized.
std::string comparisonHelpText(ImageComparisonMode mode);

}  // namespace vell
