// A query as the person types it into the settings search: any bytes, of any length, rank the index without
// stopping, every entry found at most once, and a query found is never blank.
#include "Vell/UI/Settings/SearchModel.h"
#include "fuzz/Support/FuzzInput.h"

#include <set>

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SearchModel* const model = new SearchModel;
    const std::string query(fuzz::textOf(data, size));
    std::set<std::string> found;
    for (const SearchEntry& entry : model->rankedEntries(query)) {
        fuzz::require(found.insert(entry.id).second, "each entry at most once");
    }
    model->setSearchText(query);
    std::size_t grouped = 0;
    for (const SearchGroup& group : model->displayedGroups().get()) grouped += group.entries.size();
    fuzz::require(grouped == 0 || !model->isQueryBlank(), "a blank query finds nothing");
    return 0;
}
