// larkspur-png-probe FILE X Y: reads a PNG file and prints its width, its height and the colour
// of the pixel at (X, Y) as RRGGBB ("780 437 1e90ff"), for the tests of pictures the browser
// takes. 8-bit RGB and RGBA, not interlaced: what Chromium writes. Exit 1 for anything else or a
// file that is no whole PNG (a bad signature, chunk CRC or image data).
// https://www.w3.org/TR/png/
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint32_t BigEndian(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

int Fail(const char* why) {
  std::fprintf(stderr, "larkspur-png-probe: %s\n", why);
  return 1;
}

// The Paeth predictor (PNG section 9.4).
int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: larkspur-png-probe FILE X Y");
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), {});
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (file.size() < 8 || !std::equal(kSignature, kSignature + 8, file.begin()))
    return Fail("no PNG signature");

  // The chunks: IHDR first, the IDAT data, IEND last; each checked by its CRC.
  uint32_t width = 0, height = 0;
  int channels = 0;
  std::vector<unsigned char> compressed;
  bool ended = false;
  for (size_t at = 8; at + 12 <= file.size() && !ended;) {
    const uint32_t length = BigEndian(&file[at]);
    if (at + 12 + length > file.size()) return Fail("a chunk runs past the end");
    const unsigned char* type = &file[at + 4];
    const unsigned char* data = &file[at + 8];
    if (crc32(crc32(0, nullptr, 0), type, length + 4) != BigEndian(data + length))
      return Fail("a chunk's CRC is wrong");
    const std::string name(type, type + 4);
    if (name == "IHDR") {
      width = BigEndian(data);
      height = BigEndian(data + 4);
      if (data[8] != 8 || data[12] != 0) return Fail("not 8 bits per sample, or interlaced");
      channels = data[9] == 2 ? 3 : data[9] == 6 ? 4 : 0;
      if (channels == 0) return Fail("neither RGB nor RGBA");
    } else if (name == "IDAT") {
      compressed.insert(compressed.end(), data, data + length);
    } else if (name == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  if (!ended || width == 0 || height == 0) return Fail("no whole image");

  // The filtered scanlines (a filter byte, then the row), inflated and unfiltered.
  const size_t stride = size_t{width} * channels;
  std::vector<unsigned char> raw(size_t{height} * (stride + 1));
  uLongf size = raw.size();
  if (uncompress(raw.data(), &size, compressed.data(), compressed.size()) != Z_OK ||
      size != raw.size())
    return Fail("the image data does not inflate to the image's size");
  std::vector<unsigned char> pixels(size_t{height} * stride);
  for (size_t y = 0; y < height; ++y) {
    const unsigned char filter = raw[y * (stride + 1)];
    const unsigned char* line = &raw[y * (stride + 1) + 1];
    unsigned char* out = &pixels[y * stride];
    const unsigned char* up = y > 0 ? &pixels[(y - 1) * stride] : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      const int a = i >= size_t(channels) ? out[i - channels] : 0;
      const int b = up ? up[i] : 0;
      const int c = up && i >= size_t(channels) ? up[i - channels] : 0;
      int predicted = 0;
      switch (filter) {
        case 0:
          predicted = 0;
          break;
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4:
          predicted = Paeth(a, b, c);
          break;
        default:
          return Fail("an unknown filter type");
      }
      out[i] = static_cast<unsigned char>(line[i] + predicted);
    }
  }
  const unsigned long x = std::strtoul(argv[2], nullptr, 10);
  const unsigned long y = std::strtoul(argv[3], nullptr, 10);
  if (x >= width || y >= height) return Fail("the pixel is outside the image");
  const unsigned char* pixel = &pixels[y * stride + x * channels];
  std::printf("%u %u %02x%02x%02x\n", width, height, pixel[0], pixel[1], pixel[2]);
  return 0;
}
