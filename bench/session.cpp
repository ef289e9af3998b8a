#include "bench/session.hpp"

#include "flow/startup.hpp"
#include "platform/script.hpp"
#include "sim/frame_loop.hpp"
#include "sim/frame_trace.hpp"
#include "support/quiet_headless.hpp"

namespace marevol::bench {

// The title wait takes the one "wait" line and ends at once, as with the
// scripts that the game binary runs in scripts/bench.sh.
BenchBackend::BenchBackend() : HeadlessBackend(parseScript("wait Shift\n"), support::quietHeadless()) {}

void BenchBackend::beginFrame(std::uint64_t frame) {
  HeadlessBackend::beginFrame(frame);
  delivered_ = false;
}

void BenchBackend::deliverKeys(KeySink& sink) {
  // Keys go down once per race frame, at its key poll, like a script's frame lines.
  if (delivered_) return;
  delivered_ = true;
  keys_.clear();
  if (source_) source_(keys_);
  for (const KeyDown& k : keys_) sink.keyDown(k);
}

Session::Session(const std::string& courseFileText) {
  dir_.write(kDefaultCourseFile, courseFileText);
  backend_ = std::make_unique<BenchBackend>();
  svc_ = std::make_unique<Service>(*backend_, "");
  game_ = std::make_unique<Game>(*svc_);
  support::InDirectory in(dir_.path());
  racing_ = startGame(*game_) == Transfer::Run;
}

Snapshot Session::snapshot() const {
  return Snapshot{
      game_->st,   svc_->screen(), svc_->keyboard(), svc_->random(), static_cast<const HeadlessBackend&>(*backend_),
      game_->frame};
}

void Session::restore(const Snapshot& s) {
  game_->st = s.st;
  svc_->screen() = s.screen;
  svc_->keyboard() = s.keyboard;
  svc_->random() = s.random;
  static_cast<HeadlessBackend&>(*backend_) = s.backend;
  game_->frame = s.frame;
}

FrameEnd Session::frame() {
  Game& g = *game_;
  g.svc.beginFrame();
  const FrameEnd end = runFrame(g);
  g.svc.present();
  traceFrame(g, end);
  return end;
}

}  // namespace marevol::bench
