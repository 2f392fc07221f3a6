#include "Vell/UI/Triggers/ImageConditionFields.h"

#include "Platform/Bundle/StringCatalog.h"

namespace vell {

namespace {

using conditions::ImageChanged;

const ImageChanged* imageChanged(const TriggerCondition& condition) {
    return std::get_if<ImageChanged>(&condition.payload);
}

// The condition with its image-change payload changed by `change`; any other kind as it is.
template <class Change>
TriggerCondition changingImage(const TriggerCondition& condition, Change change) {
    const ImageChanged* stored = imageChanged(condition);
    if (!stored) return condition;
    ImageChanged changed = *stored;
    change(changed);
    return {changed};
}

}  // namespace

std::string watchedImageItem(const TriggerCondition& condition) {
    const ImageChanged* stored = imageChanged(condition);
    return stored ? stored->itemIdentifier : std::string();
}

ImageComparisonMode comparisonModeOf(const TriggerCondition& condition) {
    const ImageChanged* stored = imageChanged(condition);
    return stored ? stored->comparisonMode.value_or(ImageComparisonMode::fuzzy) : ImageComparisonMode::fuzzy;
}

bool needsExactRecapture(const TriggerCondition& condition) {
    const ImageChanged* stored = imageChanged(condition);
    return stored && stored->comparisonMode == ImageComparisonMode::exact && stored->referenceHash &&
           !stored->referenceExactHash;
}

TriggerCondition withWatchedImageItem(const TriggerCondition& condition, std::string identifier) {
    return changingImage(condition, [&identifier](ImageChanged& changed) {
        changed.itemIdentifier = std::move(identifier);
        changed.referenceHash.reset();
        changed.referenceExactHash.reset();
        changed.referenceImageData.reset();
    });
}

TriggerCondition withComparisonMode(const TriggerCondition& condition, ImageComparisonMode mode) {
    return changingImage(condition, [mode](ImageChanged& changed) { changed.comparisonMode = mode; });
}

TriggerCondition withReference(const TriggerCondition& condition, const ImageComparisonReference& reference) {
    return changingImage(condition, [&reference](ImageChanged& changed) {
        changed.referenceHash = reference.perceptualHash;
        changed.referenceExactHash = reference.exactHash;
        changed.referenceImageData = reference.imageData;
    });
}

ImageReferenceStatus referenceStatus(const TriggerCondition& condition) {
    if (needsExactRecapture(condition)) return ImageReferenceStatus::recaptureRequiredForExact;
    const ImageChanged* stored = imageChanged(condition);
    if (stored && stored->referenceHash) return ImageReferenceStatus::capturedWithoutPreview;
    return ImageReferenceStatus::noReference;
}

std::string statusText(ImageReferenceStatus status) {
    switch (status) {
        case ImageReferenceStatus::recaptureRequiredForExact: return localized("Recapture required for Exact");
        case ImageReferenceStatus::capturedWithoutPreview:
            return localized("Reference captured \u2014 recapture to add preview");
        case ImageReferenceStatus::noReference: return localized("No reference yet");
    }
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
