// Where the six collision probes lie around the boat for each heading, placed
// by the game's own probe placement.
#pragma once

#include <array>
#include <utility>

namespace marevol::support {

// Per heading 0..7, the six probes' offsets (x, y) from the boat's anchor
// (boatX, boatY), in the game's probe order.
using ProbeOffsets = std::array<std::array<std::pair<int, int>, 6>, 8>;
const ProbeOffsets& probeOffsets();

}  // namespace marevol::support
