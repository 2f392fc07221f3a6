#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace vell::detail {

// A job kept where it waits, a timer's in its timer's slot. A callable of the common captures' size lives inside
// the job, so keeping one allocates nothing; one whose captures are plain bytes moves by a copy of its bytes and is
// dropped without a call. A larger callable, or one that may throw as it moves, is kept on the heap. Move-only.
class InlineJob {
public:
    // Room for a few pointers beside a std::function: what a shared state, a key and a job take.
    static constexpr std::size_t kInlineSize = 56;

    InlineJob() = default;

    // Implicit, as std::function's: a callable stands wherever a job is taken.
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, InlineJob> && std::is_invocable_r_v<void, std::decay_t<F>&>)
    InlineJob(F&& callable) {
        emplace(std::forward<F>(callable));
    }

    // Makes the callable here, or takes another job's; this job must be empty. A callable that throws as it is
    // made leaves it empty.
    template <class F>
    void emplace(F&& callable) {
        using Callable = std::decay_t<F>;
        if constexpr (std::is_same_v<Callable, InlineJob>) {
            takeFrom(callable);
        } else if constexpr (fitsInline<Callable>()) {
            ::new (static_cast<void*>(storage_)) Callable(std::forward<F>(callable));
            ops_ = &kInlineOps<Callable>;
        } else {
            ::new (static_cast<void*>(storage_)) Callable*(new Callable(std::forward<F>(callable)));
            ops_ = &kBoxedOps<Callable>;
        }
    }

    InlineJob(InlineJob&& other) noexcept { takeFrom(other); }
    InlineJob& operator=(InlineJob&& other) noexcept {
        if (this != &other) {
            reset();
            takeFrom(other);
        }
        return *this;
    }
    InlineJob(const InlineJob&) = delete;
    InlineJob& operator=(const InlineJob&) = delete;
    ~InlineJob() { reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    bool runsCodeWhenDestroyed() const { return ops_ && ops_->destroy; }
    void operator()() { ops_->invoke(storage_); }

    void reset() noexcept {
        const Ops* ops = std::exchange(ops_, nullptr);
        if (ops && ops->destroy) ops->destroy(storage_);
    }

private:
    static constexpr std::size_t kAlignment = alignof(std::max_align_t);

    // A null relocate copies the bytes; a null destroy has nothing to do.
    struct Ops {
        void (*invoke)(void* storage);
        void (*relocate)(void* from, void* to) noexcept;
        void (*destroy)(void* storage) noexcept;
    };

    template <class C>
    static constexpr bool fitsInline() {
        return sizeof(C) <= kInlineSize && alignof(C) <= kAlignment && std::is_nothrow_move_constructible_v<C>;
    }

    template <class C>
    static C& held(void* storage) {
        return *std::launder(static_cast<C*>(storage));
    }

    template <class C>
    static constexpr Ops kInlineOps{
        [](void* storage) { held<C>(storage)(); },
        std::is_trivially_copyable_v<C> ? nullptr : +[](void* from, void* to) noexcept {
            ::new (to) C(std::move(held<C>(from)));
            held<C>(from).~C();
        },
        std::is_trivially_destructible_v<C> ? nullptr : +[](void* storage) noexcept { held<C>(storage).~C(); },
    };

    template <class C>
    static constexpr Ops kBoxedOps{
        [](void* storage) { (*held<C*>(storage))(); },
        nullptr,
        [](void* storage) noexcept { delete held<C*>(storage); },
    };

    void takeFrom(InlineJob& other) noexcept {
        ops_ = std::exchange(other.ops_, nullptr);
        if (!ops_) return;
        if (ops_->relocate) {
            ops_->relocate(other.storage_, storage_);
        } else {
            std::memcpy(storage_, other.storage_, kInlineSize);
        }
    }

    alignas(kAlignment) std::byte storage_[kInlineSize];
    const Ops* ops_ = nullptr;
};

}  // namespace vell::detail
