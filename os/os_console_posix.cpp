// Standard streams on POSIX systems: already as wanted.

#include "os/os_console.hpp"

namespace marevol::os {

void prepareStandardStreams() {}

}  // namespace marevol::os
