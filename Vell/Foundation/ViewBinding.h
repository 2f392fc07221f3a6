#pragma once

#include <functional>

namespace vell {

// A value a control reads to draw and writes when the person changes it, kept in the caller's model (a stored
// setting, a view model's field).
template <class Value>
struct ViewBinding {
    std::function<Value()> get;
    std::function<void(Value)> set;
};

}  // namespace vell
