#pragma once

// What every fuzz target asserts: an invariant that does not hold ends the
// run, so that the fuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>

namespace tallomo::fuzz {

inline void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

} // namespace tallomo::fuzz
