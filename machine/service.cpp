#include "machine/service.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "machine/turtle.hpp"
#include "program/cp437.hpp"
#include "program/trace.hpp"

namespace marevol {

namespace {

// The longest line the line editor takes; further characters are not taken.
constexpr std::size_t kMaxLineLength = 255;

// The prompt of the end-of-game pause.
constexpr std::string_view kPausePrompt = "Weiter mit beliebiger Taste . . .";

constexpr std::string_view kRedo = "Redo from start";

bool isBlank(char c) { return c == ' '; }

// Receives the keys of a wait whose key is consumed by the wait itself.
class ConsumingSink : public KeySink {
 public:
  void keyDown(const KeyDown&) override {}
};

}  // namespace

Service::Service(Backend& backend, std::string_view commandLine)
    : backend_(backend), commandLineText_(normaliseCommandLine(commandLine)) {
  if (backend_.echoText()) screen_.setEcho(this);
}

std::string Service::normaliseCommandLine(std::string_view raw) {
  std::size_t start = 0;
  while (start < raw.size() && (raw[start] == ' ' || raw[start] == '\t')) ++start;
  // The text ends at the end of the line.
  std::size_t end = raw.find_first_of("\r\n", start);
  if (end == std::string_view::npos) end = raw.size();
  std::string text(raw.substr(start, end - start));
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

void Service::drawTurtle(std::string_view commands) { marevol::drawTurtle(screen_, commands); }

void Service::drawTurtle(std::initializer_list<std::string_view> pieces) { marevol::drawTurtle(screen_, pieces); }

void Service::drawTurtle(TurtleKey key, std::initializer_list<std::string_view> pieces) {
  drawKeyedTurtle(screen_, key, pieces);
}

// --- keyboard ---

// The frame is shown as it stands before its key poll: a window spends its
// frame's wait there, so what the keys of the last frame changed is seen while
// the next keys are awaited.
void Service::startKeyPoll() {
  present();
  backend_.deliverKeys(keyboard_);
}

// --- timing, sound ---

std::int64_t Service::secondsToTicks(int n) {
  if (n <= 0) return 0;
  const auto s = static_cast<std::int64_t>(n);
  // n/5 to the nearest whole number; a remainder of 3 or 4 rounds up.
  return 18 * s + (s + 2) / 5;
}

void Service::waitSeconds(int n) {
  // Keys that arrived before the wait are already waiting: they go into the
  // buffer now and do not end the wait.
  backend_.deliverKeys(keyboard_);
  beforeBlocking();
  const std::int64_t ticks = secondsToTicks(n);
  if (ticks > 0) backend_.waitTicks(ticks, WaitKind::Timed, keyboard_);
}

void Service::soundBell() {
  backend_.bell();
  if (trace_ != nullptr) trace_->event("bell");
}

void Service::playMelody(std::string_view notes) {
  const std::vector<MelodyPart> parts = interpretMelody(notes, melody_);
  if (parts.empty()) return;
  beforeBlocking();  // the melody blocks
  for (const MelodyPart& part : parts) {
    const double seconds = part.seconds();
    if (trace_ != nullptr && part.hz != 0) trace_->tone(part.hz, seconds * 1000.0);
    backend_.playTone(part.hz, seconds);
  }
}

float Service::clockSeconds() {
  const TimeOfDay t = backend_.timeOfDay();
  const long double hundredths =
      ((static_cast<long double>(t.hours) * 60.0L + t.minutes) * 60.0L + t.seconds) * 100.0L + t.hundredths;
  return static_cast<float>(hundredths / 100.0L);
}

// --- line input, pause ---

bool Service::takeAnswer(std::string_view line, std::string& answer) {
  std::size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  std::string_view rest;
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) {
      answer.assign(line.substr(i + 1));
    } else {
      answer.assign(line.substr(i + 1, close - i - 1));
      rest = line.substr(close + 1);
    }
  } else {
    const std::size_t comma = line.find(',', i);
    std::string_view text = line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    answer.assign(text);
    // The comma itself is left on the line: "a," asks again like "a,b".
    if (comma != std::string_view::npos) rest = line.substr(comma);
  }
  for (char c : rest)
    if (!isBlank(c)) return false;
  return true;
}

std::string Service::readLine(std::string_view prompt) {
  for (;;) {
    screen_.printText(prompt, false);
    std::string line;
    for (;;) {
      const KeyText key = keyboard_.readKey();
      if (key.empty()) {
        // Nothing waiting: take what has arrived, else block for a key.
        backend_.deliverKeys(keyboard_);
        if (!keyboard_.hasKey()) waitForKeyDown(WaitKind::LineInput);
        continue;
      }
      if (key.length != 1) continue;  // extended keys do nothing here
      const auto c = static_cast<unsigned char>(key.chars[0]);
      if (c == 13) break;
      if (c == 8) {
        if (line.empty()) continue;
        line.pop_back();
        // Back to the cell of the removed character, which is blanked.
        int row = screen_.textRow();
        int column = screen_.textColumn() - 1;
        if (column < 1) {
          if (row == 1) continue;
          --row;
          column = kTextColumns;
        }
        screen_.setEcho(nullptr);
        screen_.locateText(row, column);
        screen_.printText(" ", false);
        screen_.locateText(row, column);
        if (backend_.echoText()) {
          screen_.setEcho(this);
          if (!echoLine_.empty()) echoLine_.pop_back();
        }
        continue;
      }
      if (c < 32 || c == 127) continue;  // other control keys do nothing
      if (line.size() >= kMaxLineLength) continue;
      line += static_cast<char>(c);
      screen_.printText(key.view(), false);
    }
    screen_.printText("", true);
    std::string answer;
    if (takeAnswer(line, answer)) return answer;
    screen_.printText(kRedo, true);
  }
}

void Service::pause() {
  screen_.printText(kPausePrompt, true);
  // Keys typed before the pause stay in the buffer; the key that ends the
  // pause is taken by the pause and never reaches the buffer.
  backend_.deliverKeys(keyboard_);
  beforeBlocking();
  ConsumingSink consumed;
  backend_.waitTicks(-1, WaitKind::KeyPress, consumed);
}

void Service::waitForAnyKey() {
  backend_.deliverKeys(keyboard_);
  keyboard_.clear();
  waitForKeyDown(WaitKind::KeyPress);
}

void Service::beforeBlocking() {
  // What was printed and traced so far is out before the program waits (a
  // waiting prompt is visible; a run killed during the wait keeps its trace).
  if (std::fflush(stdout) != 0) echoFailed();
  if (trace_ != nullptr) trace_->flush();
  present();
}

void Service::echoFailed() {
  if (echoFailed_) return;
  echoFailed_ = true;
  std::fprintf(stderr, "marevol: cannot write standard output: %s\n", std::strerror(errno != 0 ? errno : EIO));
}

void Service::waitForKeyDown(WaitKind kind) {
  beforeBlocking();
  backend_.waitTicks(-1, kind, keyboard_);
}

// --- frames ---

void Service::beginFrame() {
  ++frame_;
  backend_.beginFrame(frame_);
}

// --- text echo ---

void Service::echoText(std::string_view cp437) { echoLine_.append(cp437); }

void Service::echoLineEnd() {
  std::string out = cp437ToUtf8(echoLine_);
  out += '\n';
  // Buffered: the panel alone echoes five lines per frame. Before the program
  // blocks the echo is flushed, so a waiting prompt is visible.
  echoLine_.clear();
  if (echoFailed_) return;
  errno = 0;
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) echoFailed();
}

}  // namespace marevol
