#pragma once

namespace vell {

// Builds one visitor for std::visit out of a lambda per alternative.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

}  // namespace vell
