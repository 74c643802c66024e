#include "standings.h"

namespace tallomo {
void BuildStandings(PoolData&) {}
} // namespace tallomo
