// The headless backend's options for runs that nobody watches: no text echo.
#pragma once

#include "platform/headless/headless_backend.hpp"

namespace marevol::support {

inline HeadlessOptions quietHeadless() {
  HeadlessOptions options;
  options.echo = false;
  return options;
}

}  // namespace marevol::support
