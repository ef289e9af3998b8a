// A test helper loaded into the game with LD_PRELOAD: every array allocation
// of the size named by MAREVOL_FAIL_NEW_SIZE fails with std::bad_alloc, as it
// would when memory runs out (the course file's 65536-byte buffer, allocated
// when the game opens the file, is such an allocation). Other array
// allocations take memory from malloc, and array deletes give it back there.
#include <cstdlib>
#include <new>

namespace {

std::size_t failingSize() {
  static const std::size_t size = [] {
    const char* text = std::getenv("MAREVOL_FAIL_NEW_SIZE");
    return text != nullptr ? static_cast<std::size_t>(std::strtoull(text, nullptr, 10)) : std::size_t{0};
  }();
  return size;
}

}  // namespace

void* operator new[](std::size_t n) {
  if (n == failingSize()) throw std::bad_alloc();
  if (void* p = std::malloc(n > 0 ? n : 1)) return p;
  throw std::bad_alloc();
}

void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
