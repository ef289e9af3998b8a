// The run trace: JSON Lines, one object per race frame and one per event.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace marevol {

// Builds one JSON object; floats are written with nine significant digits so
// that single-precision values read back exactly.
class JsonLine {
 public:
  JsonLine& field(std::string_view key, long double number);
  JsonLine& field(std::string_view key, std::string_view text);
  JsonLine& fieldInt(std::string_view key, std::int64_t number);
  JsonLine& fieldFloat(std::string_view key, float number);
  JsonLine& fieldNull(std::string_view key);
  JsonLine& fieldRaw(std::string_view key, std::string_view json);
  std::string finish() const { return body_ + "}"; }

  static std::string floatText(float v);
  static std::string quoted(std::string_view cp437);

 private:
  void key(std::string_view k);
  std::string body_ = "{";
};

class Trace {
 public:
  explicit Trace(std::ostream& out) : out_(out) {}
  void write(const JsonLine& line);
  void event(std::string_view name);
  void tone(int hz, double ms);
  void fatal(std::string_view message);
  void flush();

 private:
  std::ostream& out_;
};

}  // namespace marevol
