/*
 * Holds one current context per thread; nested scopes restore the one before, so they must end in
 * reverse order.
 */
#include "Platform/Graphics/GraphicsContext.h"

namespace vell {

namespace {
thread_local BitmapContext* current = nullptr;
}

BitmapContext* currentGraphicsContext() { return current; }

GraphicsContextScope::GraphicsContextScope(BitmapContext& context) : previous_(current) { current = &context; }

GraphicsContextScope::~GraphicsContextScope() { current = previous_; }

}  // namespace vell
