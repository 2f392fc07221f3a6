#pragma once

#include "Platform/Graphics/BitmapContext.h"

namespace vell {

// The context that drawing of the user interface goes into on this thread, if any.
BitmapContext* currentGraphicsContext();

// Makes `context` the current one on this thread for the scope's lifetime.
class GraphicsContextScope {
public:
    explicit GraphicsContextScope(BitmapContext& context);
    ~GraphicsContextScope();
    GraphicsContextScope(const GraphicsContextScope&) = delete;
    GraphicsContextScope& operator=(const GraphicsContextScope&) = delete;

private:
    BitmapContext* previous_;
};

}  // namespace vell
