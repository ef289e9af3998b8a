// Setting an environment variable of this process, on every system.
#pragma once

#include <cstdlib>
#include <string>

namespace marevol::support {

inline void setEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

}  // namespace marevol::support
