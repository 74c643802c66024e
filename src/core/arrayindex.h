#pragma once

// Positions of drivers, races, places and members are ints (the files store
// them so, and -1 means "none" in places); the pool's std::arrays take
// size_t. `at` converts a position already checked to be in range.

#include <cstddef>

namespace tallomo {

constexpr std::size_t at(int index) {
    return static_cast<std::size_t>(index);
}

} // namespace tallomo
