#pragma once

#include "Vell/Foundation/ViewBinding.h"

namespace vell {

// One field of a bound value: reading takes the whole value's field, and writing replaces the whole value with a
// copy holding the new field, so the whole value's owner hears of every change.
template <class Whole, class Field>
ViewBinding<Field> memberBinding(ViewBinding<Whole> whole, Field Whole::* field) {
    return {[get = whole.get, field] { return get().*field; },
            [whole, field](Field value) {
                Whole next = whole.get();
                next.*field = std::move(value);
                whole.set(std::move(next));
            }};
}

}  // namespace vell
