// Writes meldpanel.ico, the Windows program's icon, from the same picture as
// the X11 icon (meldpanel.xpm): 32 x 32 and 16 x 16, 32-bit with alpha.
//   make_icon FOLDER
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "meldpanel.xpm"

namespace {

struct Pixel {
  uint8_t b = 0, g = 0, r = 0, a = 0;
};

using Picture = std::vector<Pixel>;  // rows from the top

bool readXpm(int* size, Picture* picture) {
  int width, height, colours, perPixel;
  if (std::sscanf(meldpanel_xpm[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 || width != height ||
      perPixel != 1)
    return false;
  Pixel table[256];
  for (int i = 1; i <= colours; ++i) {
    const char* line = meldpanel_xpm[i];
    Pixel p;
    unsigned rgb;
    if (std::sscanf(line + 1, " c #%6x", &rgb) == 1) p = {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 255};
    table[uint8_t(line[0])] = p;  // "None" stays transparent
  }
  picture->clear();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture->push_back(table[uint8_t(meldpanel_xpm[1 + colours + y][x])]);
  *size = width;
  return true;
}

// Half the size: each pixel is the mean of the opaque ones of its 2 x 2
// block, opaque when at least two of them are.
Picture halve(const Picture& from, int size) {
  Picture to;
  for (int y = 0; y < size; y += 2)
    for (int x = 0; x < size; x += 2) {
      int b = 0, g = 0, r = 0, n = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const Pixel& p = from[size_t((y + dy) * size + x + dx)];
          if (p.a) b += p.b, g += p.g, r += p.r, ++n;
        }
      Pixel p;
      if (n >= 2) p = {uint8_t(b / n), uint8_t(g / n), uint8_t(r / n), 255};
      to.push_back(p);
    }
  return to;
}

void put16(std::string* out, unsigned v) {
  out->push_back(char(v & 0xff));
  out->push_back(char(v >> 8 & 0xff));
}
void put32(std::string* out, unsigned v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// One icon image: a BITMAPINFOHEADER of twice the height, the colour rows
// from the bottom, then the 1-bit AND mask (set where transparent).
std::string iconImage(const Picture& picture, int size) {
  std::string out;
  const unsigned maskRow = unsigned((size + 31) / 32 * 4);
  put32(&out, 40);
  put32(&out, unsigned(size));
  put32(&out, unsigned(size * 2));
  put16(&out, 1);
  put16(&out, 32);
  put32(&out, 0);
  put32(&out, unsigned(size * size * 4) + maskRow * unsigned(size));
  for (int i = 0; i < 4; ++i) put32(&out, 0);
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; ++x) {
      const Pixel& p = picture[size_t(y * size + x)];
      out += {char(p.b), char(p.g), char(p.r), char(p.a)};
    }
  for (int y = size - 1; y >= 0; --y) {
    std::string row(maskRow, '\0');
    for (int x = 0; x < size; ++x)
      if (!picture[size_t(y * size + x)].a) row[size_t(x / 8)] = char(row[size_t(x / 8)] | 0x80 >> (x % 8));
    out += row;
  }
  return out;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon FOLDER\n");
    return 2;
  }
  int size;
  Picture big;
  if (!readXpm(&size, &big)) {
    std::fprintf(stderr, "make_icon: meldpanel.xpm is not a square picture of one character per pixel\n");
    return 1;
  }
  const std::string images[2] = {iconImage(big, size), iconImage(halve(big, size), size / 2)};
  std::string file;
  put16(&file, 0);
  put16(&file, 1);  // an icon
  put16(&file, 2);
  unsigned offset = 6 + 2 * 16;
  for (int i = 0; i < 2; ++i) {
    int s = size >> i;
    file += {char(s), char(s), 0, 0};
    put16(&file, 1);
    put16(&file, 32);
    put32(&file, unsigned(images[i].size()));
    put32(&file, offset);
    offset += unsigned(images[i].size());
  }
  file += images[0] + images[1];
  std::string path = std::string(argv[1]) + "/meldpanel.ico";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
