/*
 * Builds JSON objects as text and writes them one to a line. The field calls append to body_ and
 * return the line itself, so they can be chained; finish() adds the closing brace to a copy, and
 * Trace::write sends that to the stream. Lines may stay in the stream's buffer until flush().
 */
#include "program/trace.hpp"

#include <cmath>
#include <cstdio>

#include "program/cp437.hpp"

namespace marevol {

void JsonLine::key(std::string_view k) {
  // body_ starts as "{", so a length of 1 means no field yet and no comma. Keys go in unescaped
  // and must need no escaping.
  if (body_.size() > 1) body_ += ',';
  body_ += '"';
  body_.append(k);
  body_ += "\":";
}

std::string JsonLine::floatText(float v) {
  // JSON has no number for infinity or NaN.
  if (!std::isfinite(v)) return "null";
  char buf[48];
  // 0.1f gives 0.100000001, which reads back as the same float.
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

std::string JsonLine::quoted(std::string_view cp437) {
  std::string s = "\"";
  for (unsigned char c : cp437) {
    if (c == '"' || c == '\\') {
      s += '\\';
      s += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      s += buf;
    } else if (c > 0x7f) {
      // Bytes from 0x80 up are code page 437 characters and must become UTF-8 to be valid JSON.
      appendUtf8(s, cp437CodePoint(c));
    } else {
      s += static_cast<char>(c);
    }
  }
  return s + "\"";
}

JsonLine& JsonLine::field(std::string_view k, long double number) {
  key(k);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9Lg", number);
  body_ += buf;
  return *this;
}

JsonLine& JsonLine::field(std::string_view k, std::string_view text) {
  key(k);
  body_ += quoted(text);
  return *this;
}

JsonLine& JsonLine::fieldInt(std::string_view k, std::int64_t number) {
  key(k);
  body_ += std::to_string(number);
  return *this;
}

JsonLine& JsonLine::fieldFloat(std::string_view k, float number) {
  key(k);
  body_ += floatText(number);
  return *this;
}

JsonLine& JsonLine::fieldNull(std::string_view k) {
  key(k);
  body_ += "null";
  return *this;
}

JsonLine& JsonLine::fieldRaw(std::string_view k, std::string_view json) {
  key(k);
  // Goes in unquoted and unchecked, so `json` must already be a complete JSON value.
  body_.append(json);
  return *this;
}

void Trace::write(const JsonLine& line) { out_ << line.finish() << '\n'; }

void Trace::event(std::string_view name) { write(JsonLine().field("event", name)); }

void Trace::tone(int hz, double ms) {
  write(JsonLine().field("event", "tone").fieldInt("hz", hz).field("ms", static_cast<long double>(ms)));
}

void Trace::fatal(std::string_view message) { write(JsonLine().field("event", "fatal").field("message", message)); }

void Trace::flush() { out_.flush(); }

}  // namespace marevol
