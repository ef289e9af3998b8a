/*
 * Hashes a course file with SHA-256 and converts the result to and from one line of text.
 * courseIdentityOfFile reads the file in chunks into Sha256::update, which hands 64-byte blocks to
 * block(); hexDigest then adds the padding and must come last. courseIdentityLine and
 * parseCourseIdentityLine share the text constants below, so a change to one of them alters both
 * the writer and the reader.
 */
#include "program/course_identity.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "os/os_file.hpp"

namespace marevol {

namespace {

constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie in 1..31: a shift by 32, as n = 0 would need, is undefined for a 32-bit value.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

constexpr std::string_view kPrefix = "# course file: ";
constexpr std::string_view kBytes = " bytes, sha256 ";
constexpr std::string_view kStart = ", start course ";
constexpr std::size_t kHexDigits = 64;

// Reads a decimal number without a sign or leading zeros (a lone "0" is allowed)
// at the front of `text`, and moves past it.
template <class T>
bool takeNumber(std::string_view& text, T& value) {
  // from_chars accepts a minus sign for signed types such as startCourse, so the first character
  // must be checked to be a digit.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  if (text[0] == '0' && text.size() > 1 && text[1] >= '0' && text[1] <= '9') return false;
  // A number too large for T sets ec and is refused, not wrapped. from_chars stops at the first
  // non-digit, which is left in text for the next step.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool takePrefix(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

}  // namespace

Sha256::Sha256() : h_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

// Mixes one block into h_; p must point to 64 readable bytes.
void Sha256::block(const unsigned char* p) {
  std::array<std::uint32_t, 64> w{};
  for (int i = 0; i < 16; ++i) {
    // Words are read with the highest byte first, whatever the byte order of the machine: 61 62 63
    // 80 becomes 0x61626380.
    w[i] = (std::uint32_t{p[4 * i]} << 24) | (std::uint32_t{p[4 * i + 1]} << 16) | (std::uint32_t{p[4 * i + 2]} << 8) |
           std::uint32_t{p[4 * i + 3]};
  }
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The order of these moves matters: each variable takes its neighbour's old value, so e must
    // be set before d is overwritten, and a comes last.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  h_[0] += a;
  h_[1] += b;
  h_[2] += c;
  h_[3] += d;
  h_[4] += e;
  h_[5] += f;
  h_[6] += g;
  h_[7] += h;
}

void Sha256::update(const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  length_ += n;
  while (n > 0) {
    // Whole blocks are hashed straight from the caller's memory, but only while nothing is
    // buffered, since earlier bytes must go first. For 100 bytes on a fresh object, 64 are hashed
    // here and 36 buffered; if 30 more follow, 28 complete that block and 2 stay.
    if (buffered_ == 0 && n >= 64) {
      block(p);
      p += 64;
      n -= 64;
      continue;
    }
    const std::size_t take = std::min(n, buffer_.size() - buffered_);
    std::copy(p, p + take, buffer_.begin() + static_cast<std::ptrdiff_t>(buffered_));
    buffered_ += take;
    p += take;
    n -= take;
    if (buffered_ == buffer_.size()) {
      block(buffer_.data());
      buffered_ = 0;
    }
  }
}

std::string Sha256::hexDigest() {
  // Taken before the padding, because update() also adds the padding bytes to length_.
  const std::uint64_t bits = length_ * 8;
  const unsigned char one = 0x80;
  update(&one, 1);
  // Zeros run until 8 bytes are left in the block for the length. A 3-byte message gets the 0x80
  // and 52 zeros; a 60-byte one gets 3 zeros to end its block, then 56 in a new one.
  const unsigned char zero = 0;
  while (buffered_ != 56) update(&zero, 1);
  unsigned char tail[8];
  for (int i = 0; i < 8; ++i) tail[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  // These 8 bytes fill the block to 64, so update() hashes it and h_ is final before it is read
  // below.
  update(tail, 8);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(kHexDigits);
  for (const std::uint32_t word : h_) {
    for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(word >> shift) & 15];
  }
  return out;
}

std::string sha256Hex(std::string_view bytes) {
  Sha256 hash;
  hash.update(bytes.data(), bytes.size());
  return hash.hexDigest();
}

std::optional<CourseIdentity> courseIdentityOfFile(const std::string& path, int startCourse) {
  const os::OpenedDescriptor opened = os::openRegularDescriptor(path);
  if (opened.fd < 0) return std::nullopt;
  Sha256 hash;
  std::vector<unsigned char> chunk(64 * 1024);
  std::uint64_t offset = 0;
  bool ok = true;
  for (;;) {
    const long long got = os::readAt(opened.fd, chunk.data(), chunk.size(), offset);
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    hash.update(chunk.data(), static_cast<std::size_t>(got));
    offset += static_cast<std::uint64_t>(got);
  }
  // Both ways out of the loop pass here, so the descriptor is closed after a read error too.
  os::closeDescriptor(opened.fd);
  if (!ok) return std::nullopt;
  CourseIdentity identity;
  // The size is the count of bytes actually hashed, so size and digest describe the same data even
  // if the file grows meanwhile.
  identity.size = offset;
  identity.sha256 = hash.hexDigest();
  identity.startCourse = startCourse;
  return identity;
}

std::string courseIdentityLine(const CourseIdentity& identity) {
  std::string line(kPrefix);
  line += std::to_string(identity.size);
  line += kBytes;
  line += identity.sha256;
  line += kStart;
  line += std::to_string(identity.startCourse);
  return line;
}

std::optional<CourseIdentity> parseCourseIdentityLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  CourseIdentity identity;
  if (!takePrefix(line, kPrefix) || !takeNumber(line, identity.size) || !takePrefix(line, kBytes)) return std::nullopt;
  // substr would quietly return fewer characters, and a short digest would then pass the digit
  // check.
  if (line.size() < kHexDigits) return std::nullopt;
  // Upper-case digits are refused because identities are compared as text: the same digest in
  // another case would count as different.
  for (const char c : line.substr(0, kHexDigits)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  identity.sha256 = std::string(line.substr(0, kHexDigits));
  line.remove_prefix(kHexDigits);
  if (!takePrefix(line, kStart) || !takeNumber(line, identity.startCourse) || !line.empty()) return std::nullopt;
  return identity;
}

}  // namespace marevol
