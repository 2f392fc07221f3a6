// A launch agent's property list as bytes: whatever they are, a job comes only from a text "Label" with a text
// program path.
#include "Platform/Defaults/PlistCoding.h"
#include "Vell/MenuBar/Spacing/LaunchdLabelMap.h"
#include "fuzz/Support/FuzzInput.h"

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The view points into the fuzzer's own buffer without copying it, so both readings below see
    // exactly the same bytes.
    const std::string_view bytes = fuzz::textOf(data, size);
    const std::optional<LaunchAgentJob> job = launchAgentJobFromPropertyList(bytes);
    if (!job) return 0;
    // Decoded a second time, apart from the job reader, so that the job's fields are compared with
    // what the property list itself holds.
    const std::optional<PlistValue> root = decodePlist(bytes);
    fuzz::require(root && root->getIf<PlistDictionary>(), "a job comes from a dictionary");
    const PlistDictionary& dictionary = *root->getIf<PlistDictionary>();
    const auto label = dictionary.find("Label");
    // The order of the tests matters: the iterator may be read only once it is known not to be the
    // end, and the text only once its type is known.
    fuzz::require(label != dictionary.end() && label->second.getIf<std::string>() &&
                      *label->second.getIf<std::string>() == job->label,
                  "the label is the text Label");
    const auto program = dictionary.find("Program");
    // A Program that is not text counts as absent: with the number 5 there and ProgramArguments of
    // ["/bin/a"], a job must name "/bin/a". When both are text, Program wins.
    if (program != dictionary.end() && program->second.getIf<std::string>()) {
        fuzz::require(*program->second.getIf<std::string>() == job->programPath, "a text Program is the program");
    } else {
        const auto arguments = dictionary.find("ProgramArguments");
        fuzz::require(arguments != dictionary.end() && arguments->second.getIf<PlistArray>() &&
                          !arguments->second.getIf<PlistArray>()->empty(),
                      "without a text Program the program is the first argument");
        const PlistValue& first = arguments->second.getIf<PlistArray>()->front();
        fuzz::require(first.getIf<std::string>() && *first.getIf<std::string>() == job->programPath,
                      "the first argument is text and is the program");
    }
    return 0;
}
