/*
 * Reads and rewrites the fields of an image-change condition as plain functions without state.
 * Writers take the old condition and return a changed one, which the caller has to store for it to
 * take effect. The stored mode and the two hashes together decide the reference status, so
 * changing the mode alone can change the status text.
 */
#include "Vell/UI/Triggers/ImageConditionFields.h"

#include "Platform/Bundle/StringCatalog.h"
#include "Vell/UI/Triggers/ConditionPayloadAccess.h"

namespace vell {

using conditions::ImageChanged;

std::string watchedImageItem(const TriggerCondition& condition) {
    return payloadField(condition, &ImageChanged::itemIdentifier);
}

ImageComparisonMode comparisonModeOf(const TriggerCondition& condition) {
    // The default applies to the reading only; nothing is written back, so an absent mode stays
    // absent.
    return payloadField(condition, &ImageChanged::comparisonMode).value_or(ImageComparisonMode::fuzzy);
}

bool needsExactRecapture(const TriggerCondition& condition) {
    // An absent mode compares unequal to exact, so the fuzzy default never asks for a new capture.
    return payloadField(condition, &ImageChanged::comparisonMode) == ImageComparisonMode::exact &&
           payloadField(condition, &ImageChanged::referenceHash) &&
           !payloadField(condition, &ImageChanged::referenceExactHash);
}

TriggerCondition withWatchedImageItem(const TriggerCondition& condition, std::string identifier) {
    return changingPayload<ImageChanged>(condition, [&identifier](ImageChanged& changed) {
        changed.itemIdentifier = std::move(identifier);
        // The stored hashes and image show the previous item, so keeping them would compare the
        // new item with a foreign picture.
        changed.referenceHash.reset();
        changed.referenceExactHash.reset();
        changed.referenceImageData.reset();
    });
}

TriggerCondition withComparisonMode(const TriggerCondition& condition, ImageComparisonMode mode) {
    return changingPayload<ImageChanged>(condition, [mode](ImageChanged& changed) { changed.comparisonMode = mode; });
}

TriggerCondition withReference(const TriggerCondition& condition, const ImageComparisonReference& reference) {
    return changingPayload<ImageChanged>(condition, [&reference](ImageChanged& changed) {
        // All three parts are replaced together, so hashes and image come from the same capture.
        changed.referenceHash = reference.perceptualHash;
        changed.referenceExactHash = reference.exactHash;
        changed.referenceImageData = reference.imageData;
    });
}

ImageReferenceStatus referenceStatus(const TriggerCondition& condition) {
    // Has to come first, since the next test holds here too. With only a perceptual hash stored,
    // exact gives recaptureRequiredForExact, and switching to fuzzy gives capturedWithoutPreview.
    if (needsExactRecapture(condition)) return ImageReferenceStatus::recaptureRequiredForExact;
    if (payloadField(condition, &ImageChanged::referenceHash)) return ImageReferenceStatus::capturedWithoutPreview;
    return ImageReferenceStatus::noReference;
}

std::string statusText(ImageReferenceStatus status) {
    switch (status) {
        case ImageReferenceStatus::recaptureRequiredForExact: return localized("Recapture required for Exact");
        case ImageReferenceStatus::capturedWithoutPreview:
            return localized("Reference captured \u2014 recapture to add preview");
        case ImageReferenceStatus::noReference: return localized("No reference yet");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::string comparisonHelpText(ImageComparisonMode mode) {
    if (mode == ImageComparisonMode::exact) {
        return localized("Exact reveals on any pixel-content difference from the reference. Requires screen "
                         "recording permission.");
    }
    return localized("Fuzzy ignores small rendering differences and reveals when the icon meaningfully changes from "
                     "the reference. Requires screen recording permission.");
}

}  // namespace vell
