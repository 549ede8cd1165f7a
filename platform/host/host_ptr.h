// Owning pointers to blocks of host_alloc (kept apart from host.h, whose many
// includers need not pull in <memory>).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "platform/host/host.h"

// Owns what host_new or host_new_array made, and gives it back with host_free.
template <class T>
struct HostBlockFree {
    void operator()(T *p) const {
        p->~T();
        host_free(p);
    }
};
template <class T>
struct HostBlockFree<T[]> {
    static_assert(std::is_trivially_destructible_v<T>);
    void operator()(T *p) const { host_free(p); }
};
template <class T>
using HostPtr = std::unique_ptr<T, HostBlockFree<T>>;
// A value-initialised T in a block from host_alloc.
template <class T>
[[nodiscard]] HostPtr<T> host_new() {
    return HostPtr<T>(new (host_alloc(sizeof(T))) T{});
}
// n zero-filled elements of a type whose zero bytes are its empty value (a
// block is made for n = 0 too).
template <class T>
[[nodiscard]] HostPtr<T[]> host_new_array(uint64_t n) {
    static_assert(std::is_trivially_destructible_v<T>);
    return HostPtr<T[]>(static_cast<T *>(host_alloc(n * sizeof(T))));
}
