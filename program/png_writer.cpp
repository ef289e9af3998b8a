#include "program/png_writer.hpp"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "os/file_replace.hpp"

namespace marevol {

namespace {

// libpng reports errors by longjmp to the setjmp in writeRgbPng; the message
// is kept here on the way.
struct PngErrorText {
  char text[256] = {};
};

extern "C" void pngError(png_structp png, png_const_charp message) {
  auto* err = static_cast<PngErrorText*>(png_get_error_ptr(png));
  if (err != nullptr) std::snprintf(err->text, sizeof err->text, "%s", message);
  png_longjmp(png, 1);
}

extern "C" void pngWarning(png_structp, png_const_charp) {}

// The part of the writing that libpng may leave by longjmp. It holds no
// object with a destructor: the row buffer belongs to the caller.
bool writeRows(png_structp png, png_infop info, std::FILE* file, int width, int height, const RowSource& rows,
               std::uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Screens are flat colours with repeated rows: the "up" filter and a quick
  // compression give small files fast.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    rows(y, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::string writeRgbPng(std::FILE* file, int width, int height, const RowSource& rows) {
  if (width <= 0 || height <= 0) return "empty picture";
  PngErrorText err;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, pngError, pngWarning);
  if (png == nullptr) return "out of memory";
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  errno = 0;
  const bool ok = writeRows(png, info, file, width, height, rows, row.data());
  const int writeErrno = errno;
  png_destroy_write_struct(&png, &info);
  // A failed write of the file is told by the system's reason, not libpng's.
  if (!ok && std::ferror(file) && writeErrno != 0) return std::strerror(writeErrno);
  if (!ok) return err.text[0] != '\0' ? std::string(err.text) : "PNG write failed";
  if (std::fflush(file) != 0 || std::ferror(file)) return std::strerror(errno);
  return {};
}

std::string writeRgbPngFile(const std::string& path, int width, int height, const RowSource& rows) {
  return replaceFile(path, [&](std::FILE* f) { return writeRgbPng(f, width, height, rows); });
}

}  // namespace marevol
