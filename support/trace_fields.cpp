/*
 * Picks values out of a trace line by scanning its text, without building a JSON tree. Matching is
 * literal, so a key must be followed directly by its colon, with no space.
 */
#include "support/trace_fields.hpp"

#include <stdexcept>

namespace marevol::support {

std::string traceField(const std::string& line, const std::string& key) {
  const std::string k = "\"" + key + "\":";
  auto p = line.find(k);
  if (p == std::string::npos) return "";
  p += k.size();
  // In {"a":[1,2],"b":3}, the comma inside the brackets is at depth 1 and is passed over; the next
  // one, at depth 0, ends the value [1,2].
  int depth = 0;
  std::size_t e = p;
  bool inString = false;
  for (; e < line.size(); ++e) {
    const char c = line[e];
    if (inString) {
      // Skips the escaped character, so \" does not end the string.
      if (c == '\\')
        ++e;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '[' || c == '{')
      ++depth;
    else if (c == ']' || c == '}') {
      // This bracket closes the enclosing record, so the last field ends here.
      if (depth == 0) break;
      --depth;
    } else if (c == ',' && depth == 0)
      break;
  }
  return line.substr(p, e - p);
}

double traceNumber(const std::string& line, const std::string& key) { return std::stod(traceField(line, key)); }

bool isTraceFrame(const std::string& line) { return line.rfind("{\"frame\":", 0) == 0; }

bool isTraceEvent(const std::string& line, const std::string& name) {
  return line.find("\"event\":\"" + name + "\"") != std::string::npos;
}

}  // namespace marevol::support
