/*
 * Carries the screen's 16-colour picture to the window and to image files, and keeps the window's
 * title. present compares a new frame with the copy in indexed_ and notes the changed columns of
 * each row in rowPending_. convertPending turns those columns into colours in picture_ and passes
 * the spans on to rowDrawn_, from which draw scales them into the window surface and sends the
 * touched rectangles to the display. A span is cleared only once its stage is done, so a draw that
 * gives up early loses nothing. Failures in writing a picture are reported and remembered in
 * outputFailed_.
 */
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/sdl/screenshot_file.hpp"
#include "platform/sdl/sdl_backend_class.hpp"
#include "program/png_writer.hpp"
#include "program/printable.hpp"

namespace marevol::sdl {

// --- pause and title ---------------------------------------------------------

void SdlBackend::setPause(PauseState state) {
  if (pause_ == state) return;
  pause_ = state;
  updateTitle();
}

// A new note replaces the one before, and its time runs from now. During a pause windowTitle shows
// the pause instead, but the note is still kept.
void SdlBackend::setNote(const std::string& note, Clock::duration shown) {
  note_ = note;
  noteEnd_ = Clock::now() + shown;
  updateTitle();
}

void SdlBackend::updateTitle() {
  std::string title = windowTitle(pause_, note_);
  // The window system is asked only when the text really differs, so callers may ask for an update
  // as often as they like.
  if (title == shownTitle_) return;
  shownTitle_ = std::move(title);
  SDL_SetWindowTitle(window_, shownTitle_.c_str());
}

// --- presenting a frame ----------------------------------------------------

void SdlBackend::present(const Screen& screen) {
  checkStop();
  std::array<std::uint32_t, 16> colours{};
  for (int c = 0; c < 16; ++c) {
    const Rgb& rgb = kDisplayColours[static_cast<std::size_t>(screen.displayColour(c))];
    // Packed as 0x00RRGGBB: red 255, green 128, blue 0 gives 0xFF8000. The plain test in draw and
    // the shifts in saveScreenshot rely on this layout.
    colours[static_cast<std::size_t>(c)] = (std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | rgb.b;
  }
  // With another palette the same index means another colour, so every row then counts as changed
  // over its full width, even if its bytes are equal.
  const bool recolour = colours != palette_;
  if (recolour) palette_ = colours;
  // Only the columns that changed are kept for conversion, row by row; the
  // conversion itself waits until a draw is due.
  const std::uint8_t* px = screen.pixels();
  constexpr auto w = static_cast<std::size_t>(kScreenWidth);
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* in = px + static_cast<std::size_t>(y) * w;
    std::uint8_t* kept = indexed_.data() + static_cast<std::size_t>(y) * w;
    Span changed{0, kScreenWidth};
    if (!recolour) {
      // This test also bounds the two loops below: a row that differs has a differing byte at
      // which both must stop. A row differing in columns 10 and 20 gives the span 10 to 21, the
      // end not included.
      if (std::memcmp(in, kept, w) == 0) continue;
      while (in[changed.first] == kept[changed.first]) ++changed.first;
      while (in[changed.last - 1] == kept[changed.last - 1]) --changed.last;
    }
    std::memcpy(kept + changed.first, in + changed.first, static_cast<std::size_t>(changed.last - changed.first));
    Span& pending = rowPending_[static_cast<std::size_t>(y)];
    // Several frames can come before a conversion, so spans are joined: 10 to 21 and 100 to 110
    // become 10 to 110. The columns between are converted again to the same colours.
    pending =
        pending.empty() ? changed : Span{std::min(pending.first, changed.first), std::max(pending.last, changed.last)};
    anyPending_ = true;
  }
  if (anyPending_) drawPending_ = true;
  if (paced_) {
    // A paced frame is shown as soon as it is complete.
    pumpEvents();
    drawIfDue(true);
  } else if (Clock::now() - lastPump_ >= kUnpacedPump) {
    // Frames that are not paced look for events only at this interval and ask for no draw here;
    // drawPending_ stays set for a later one.
    pumpEvents();
  }
  checkStop();
}

// --- drawing ---------------------------------------------------------------

SDL_Rect SdlBackend::pictureRect(int outW, int outH) const {
  // The picture's shape: 4:3, or 640:200 with square pixels.
  const double aspect = options_.noAspect ? static_cast<double>(kScreenWidth) / kScreenHeight : 4.0 / 3.0;
  // The full width is tried first, and the height decides only if that is too tall. At 4:3 a 1000
  // x 600 window would need 750 rows, so the picture becomes 800 x 600 with 100 columns free on
  // each side.
  int w = outW, h = static_cast<int>(std::lround(outW / aspect));
  if (h > outH) {
    h = outH;
    w = static_cast<int>(std::lround(outH * aspect));
  }
  // Rounding can give 0 in a tiny window (1 wide at 640:200 gives a height of 0.31), and the
  // scaler is to get at least one pixel each way.
  w = std::max(1, std::min(w, outW));
  h = std::max(1, std::min(h, outH));
  return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
}

void SdlBackend::convertPending() {
  if (!anyPending_) return;
  constexpr auto w = static_cast<std::size_t>(kScreenWidth);
  for (int y = 0; y < kScreenHeight; ++y) {
    Span& pending = rowPending_[static_cast<std::size_t>(y)];
    if (pending.empty()) continue;
    const std::uint8_t* in = indexed_.data() + static_cast<std::size_t>(y) * w;
    std::uint32_t* out = picture_.data() + static_cast<std::size_t>(y) * w;
    // The mask keeps the index inside the sixteen palette entries, whatever the upper bits hold.
    for (int x = pending.first; x < pending.last; ++x) out[x] = palette_[in[x] & 15];
    Span& drawn = rowDrawn_[static_cast<std::size_t>(y)];
    // Joined, not overwritten: saveScreenshot converts without drawing, so an earlier span may
    // still be waiting for the window.
    drawn = drawn.empty() ? pending : Span{std::min(drawn.first, pending.first), std::max(drawn.last, pending.last)};
    pending = Span{};
  }
  anyPending_ = false;
}

void SdlBackend::drawIfDue(bool force) {
  if (!drawPending_) return;
  // Too early leaves drawPending_ set, so a later call draws the same changes.
  if (!force && Clock::now() - lastDraw_ < kUnpacedRedraw) return;
  draw();
}

void SdlBackend::draw() {
  convertPending();
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return;
  const SDL_Rect dst = pictureRect(surface->w, surface->h);
  // When the picture moves or changes size, the pixels already in the window are in the wrong
  // place, so the changed spans alone are not enough.
  if (dst.x != pictureRect_.x || dst.y != pictureRect_.y || dst.w != pictureRect_.w || dst.h != pictureRect_.h) {
    pictureRect_ = dst;
    scaler_.resize(kScreenWidth, kScreenHeight, dst.w, dst.h);
    wholeWindow_ = true;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const SDL_PixelFormat* f = surface->format;
  // The margins are blackened only with a full redraw; partial draws stay inside the picture and
  // leave them as they are.
  if (wholeWindow_) SDL_FillRect(surface, nullptr, SDL_MapRGB(f, 0, 0, 0));
  // True when a window pixel has the layout of picture_ and the pitch is a whole number of pixels,
  // so that rows can be addressed as 32-bit values without mapping each colour.
  const bool plain = f->BytesPerPixel == 4 && f->Rshift == 16 && f->Gshift == 8 && f->Bshift == 0 && f->Rloss == 0 &&
                     f->Gloss == 0 && f->Bloss == 0 && surface->pitch % 4 == 0;
  drawn_.clear();
  if (plain) {
    // Straight into the window's pixels.
    auto* origin = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                    static_cast<std::ptrdiff_t>(dst.y) * surface->pitch) +
                   dst.x;
    scaler_.draw(picture_.data(), rowDrawn_.data(), wholeWindow_, origin, surface->pitch / 4, f->Amask, drawn_);
  } else {
    // Another pixel format: the picture is scaled into a buffer and each
    // changed row mapped pixel by pixel.
    scratch_.resize(static_cast<std::size_t>(dst.w) * dst.h);
    scaler_.draw(picture_.data(), rowDrawn_.data(), wholeWindow_, scratch_.data(), dst.w, 0, drawn_);
    for (const DrawnRect& r : drawn_) {
      for (int y = r.y; y < r.y + r.h; ++y) {
        const std::uint32_t* in = scratch_.data() + static_cast<std::size_t>(y) * dst.w;
        auto* out = static_cast<std::uint8_t*>(surface->pixels) +
                    static_cast<std::ptrdiff_t>(dst.y + y) * surface->pitch +
                    static_cast<std::ptrdiff_t>(dst.x) * f->BytesPerPixel;
        for (int x = r.x; x < r.x + r.w; ++x) {
          const std::uint32_t v = in[x];
          const Uint32 p =
              SDL_MapRGB(f, static_cast<Uint8>(v >> 16), static_cast<Uint8>(v >> 8), static_cast<Uint8>(v));
          // The mapped value is 32 bits wide, but only as many bytes as the pixel has are copied;
          // more would run into the next pixel.
          std::memcpy(out + static_cast<std::ptrdiff_t>(x) * f->BytesPerPixel, &p, f->BytesPerPixel);
        }
      }
    }
  }
  std::fill(rowDrawn_.begin(), rowDrawn_.end(), Span{});
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // The rectangles in drawn_ cover the picture only, so the freshly blackened margins need the
  // whole surface sent.
  if (wholeWindow_) {
    SDL_UpdateWindowSurface(window_);
  } else if (!drawn_.empty()) {
    // Only the pixels that changed go to the display.
    updates_.clear();
    // The scaler's rectangles count from the picture's corner, the display's from the window's,
    // hence the offset.
    for (const DrawnRect& r : drawn_) updates_.push_back(SDL_Rect{dst.x + r.x, dst.y + r.y, r.w, r.h});
    SDL_UpdateWindowSurfaceRects(window_, updates_.data(), static_cast<int>(updates_.size()));
  }
  wholeWindow_ = false;
  drawPending_ = false;
  lastDraw_ = Clock::now();
}

void SdlBackend::toggleFullscreen() {
  // The window is asked, not the settings. The desktop flag includes SDL's plain fullscreen bit,
  // so either kind counts as fullscreen.
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Remembered for the next start.
  settings_.fullscreen = !full;
  saveSettings();
  wholeWindow_ = true;
  drawPending_ = true;
}

void SdlBackend::saveScreenshot() {
  // Frames not yet drawn may still wait in indexed_; without this the file would show an older
  // picture than the game's.
  convertPending();
  std::string name;
  const ScreenshotFolder folder = screenshotFolder(options_.fromMenu);
  std::FILE* f = createScreenshotFile(folder.prefix, "marevol", name);
  if (f == nullptr) {
    std::fprintf(stderr, "marevol: cannot write %s\n", printableText(name).c_str());  // "PATH: reason"
    outputFailed_ = true;
    setNote("screenshot failed: " + name);
    return;
  }
  const std::vector<std::uint32_t>& pic = picture_;
  const std::string reason =
      writeRgbPng(f, kScreenWidth * kShotScaleX, kScreenHeight * kShotScaleY, [&pic](int y, std::uint8_t* row) {
        // The division repeats each source row kShotScaleY times, and the loop over k repeats each
        // pixel kShotScaleX times, so the file has whole, unblended pixels.
        const std::uint32_t* src = pic.data() + static_cast<std::size_t>(y / kShotScaleY) * kScreenWidth;
        for (int x = 0; x < kScreenWidth; ++x) {
          const std::uint32_t v = src[x];
          for (int k = 0; k < kShotScaleX; ++k) {
            *row++ = static_cast<std::uint8_t>(v >> 16);
            *row++ = static_cast<std::uint8_t>(v >> 8);
            *row++ = static_cast<std::uint8_t>(v);
          }
        }
      });
  // Closed before success is judged, because buffered bytes may fail to reach the disk only now.
  // The writer's own reason goes first; errno serves when only the closing failed.
  const bool closed = std::fclose(f) == 0;
  if (!reason.empty() || !closed) {
    const std::string why = reason.empty() ? std::strerror(errno) : reason;
    std::fprintf(stderr, "marevol: cannot write %s: %s\n", printableText(name).c_str(), why.c_str());
    // A half-written picture is not left behind.
    std::remove(name.c_str());
    outputFailed_ = true;
    setNote("screenshot failed: " + why);
    return;
  }
  std::printf("Screenshot written: %s\n", name.c_str());
  if (std::fflush(stdout) != 0) outputFailed_ = true;
  // The title says where: the file's name, and its folder when it is not
  // the current one.
  if (folder.shown.empty())
    setNote("screenshot saved: " + name);
  else
    setNote("screenshot saved in " + folder.shown + ": " + name.substr(folder.prefix.size()));
}

// Saves the window at its real size with scaling and margins, where saveScreenshot takes the
// unscaled picture. A pending draw is done at once, without regard to the redraw interval.
void SdlBackend::saveWindowPicture(const std::string& path) {
  // The window's own pixels, as last sent to the display.
  if (drawPending_) draw();
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
    std::fprintf(stderr, "marevol: cannot read the window back: %s\n", SDL_GetError());
    outputFailed_ = true;
    return;
  }
  const int w = surface->w, h = surface->h;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    outputFailed_ = true;
    return;
  }
  const int converted = SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch,
                                          SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3);
  // Unlocked before the result is looked at, so that the failure path does not leave the surface
  // locked.
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (converted != 0) {
    std::fprintf(stderr, "marevol: cannot read the window back: %s\n", SDL_GetError());
    outputFailed_ = true;
    return;
  }
  const std::string reason = writeRgbPngFile(path, w, h, [&rgb, w](int y, std::uint8_t* row) {
    std::memcpy(row, rgb.data() + static_cast<std::size_t>(y) * w * 3, static_cast<std::size_t>(w) * 3);
  });
  if (!reason.empty()) {
    std::fprintf(stderr, "marevol: cannot write %s: %s\n", printableText(path).c_str(), reason.c_str());
    outputFailed_ = true;
  }
}

}  // namespace marevol::sdl
