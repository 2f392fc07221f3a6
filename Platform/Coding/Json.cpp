/*
 * Holds the single instantiation behind Json.h's extern declarations; the two lists must match.
 */
#include "Platform/Coding/Json.h"

template class nlohmann::basic_json<>;
template class nlohmann::basic_json<nlohmann::ordered_map>;
template class nlohmann::detail::serializer<nlohmann::json>;
template class nlohmann::detail::serializer<nlohmann::ordered_json>;
