#pragma once

#include <exception>
#include <memory>
#include <utility>

namespace vell {

// What work throws once the object it belongs to has gone while it waited: every frame between leaves without going
// on, as none of them may touch the object again.
class OwnerGoneError : public std::exception {
public:
    const char* what() const noexcept override { return "the work's owner has gone"; }
};

// An object's lifetime as what it hands out sees it: a callback someone else keeps and may call once the object has
// gone, or work of the object's that runs in a task of someone else's (a caller that awaits it). The object's going
// does not end such work: only the task's owner can end that task, and a cancellation there cannot tell "the caller
// gave up" from "the object went". Either holds a witness and asks it before touching the object again; work asks
// after each wait.
class Lifetime {
public:
    class Witness {
    public:
        // The witness of no lifetime: over from the start.
        Witness() = default;

        bool isOver() const { return token_.expired(); }
        // Leaves the work by `OwnerGoneError` once the lifetime is over.
        void throwIfOver() const {
            if (isOver()) throw OwnerGoneError();
        }

    private:
        friend class Lifetime;
        explicit Witness(std::weak_ptr<const bool> token) : token_(std::move(token)) {}

        std::weak_ptr<const bool> token_;
    };

    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    Witness witness() const { return Witness(token_); }

private:
    const std::shared_ptr<const bool> token_ = std::make_shared<const bool>(true);
};

}  // namespace vell
