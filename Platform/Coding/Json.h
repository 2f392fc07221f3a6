#pragma once

// The JSON library, for every source of the system and its tests: include this, never <nlohmann/json.hpp>.
// The library is a header of templates, and every batch that used its values compiled and emitted their whole code
// again (nine parts in a hundred of a test batch's machine code). The two value types and their serializers are
// made once, in Json.cpp, and everywhere else only called.
#include <nlohmann/json.hpp>

extern template class nlohmann::basic_json<>;
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
extern template class nlohmann::detail::serializer<nlohmann::json>;
extern template class nlohmann::detail::serializer<nlohmann::ordered_json>;
