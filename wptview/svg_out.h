// The writing of wptview's SVG documents: the text collected in a buffer and
// written in large pieces, numbers as the picture writes them, text escaped
// for XML, and the start of a document.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

// Collects the document in a buffer and writes it out in large pieces.
class SvgOut {
 public:
  explicit SvgOut(FILE* file) : file_(file) { buffer_.reserve(kFlushAt + (1u << 16)); }
  SvgOut& operator<<(const char* text) {
    buffer_ += text;
    return *this;
  }
  SvgOut& operator<<(const std::string& text) {
    buffer_ += text;
    return *this;
  }
  SvgOut& operator<<(size_t n) {
    buffer_ += std::to_string(n);
    return *this;
  }
  SvgOut& operator<<(int n) {
    buffer_ += std::to_string(n);
    return *this;
  }
  // A coordinate, to a tenth of a pixel.
  SvgOut& operator<<(double value) {
    long long tenths = std::llround(value * 10);
    if (tenths < 0) {
      buffer_ += '-';
      tenths = -tenths;
    }
    buffer_ += std::to_string(tenths / 10);
    if (tenths % 10) {
      buffer_ += '.';
      buffer_ += char('0' + tenths % 10);
    }
    return *this;
  }
  // A coordinate to a whole pixel, for the links, of which a map can have
  // half a million: a tenth of a pixel more would not show.
  SvgOut& pixel(double value) {
    buffer_ += std::to_string(std::llround(value));
    return *this;
  }
  void flushIfFull() {
    if (buffer_.size() >= kFlushAt) flush();
  }
  // The C library's own buffer is flushed here too: msvcrt's fclose does not
  // always tell when its last write failed.
  bool finish() {
    flush();
    if (std::fflush(file_) != 0) failed_ = true;
    return !failed_;
  }

 private:
  void flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    buffer_.clear();
  }
  static constexpr size_t kFlushAt = 1u << 20;
  FILE* file_;
  std::string buffer_;
  bool failed_ = false;
};

// `text` with the characters that XML gives a meaning escaped.
std::string xmlEscaped(const std::string& text);

// The document's start: the picture's size, its fonts, its title (already
// escaped) and the white ground under all of it.
void writeSvgStart(SvgOut& out, double width, double height, const std::string& escapedTitle);
