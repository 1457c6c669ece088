#include "host/text.h"

#include <iconv.h>

#include <cerrno>
#include <filesystem>

namespace host {
namespace {

// Converts with iconv; a byte sequence the source code set rejects is
// replaced and skipped, so the conversion always completes.
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, size_t skip) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char buffer[256];
  while (src_left > 0) {
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buffer, dst - buffer);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (truncated sequence): replace and step over.
      out.append(replacement);
      size_t step = skip;
      if (step == 0) {  // a whole UTF-8 sequence
        unsigned char c = static_cast<unsigned char>(*src);
        step = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      }
      if (step > src_left) step = src_left;
      src += step;
      src_left -= step;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* dst = buffer;
  size_t dst_left = sizeof buffer;
  iconv(cd, nullptr, nullptr, &dst, &dst_left);
  out.append(buffer, dst - buffer);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
  return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD", 1);
}

std::string Utf8ToSjis(std::string_view utf8) {
  return Convert("CP932", "UTF-8", utf8, "?", 0);
}

std::string FindJapaneseFont() {
  static const char* const kFonts[] = {
      "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
      "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
  };
  std::error_code error;
  for (const char* font : kFonts) {
    if (std::filesystem::exists(font, error)) return font;
  }
  return {};
}

}  // namespace host
