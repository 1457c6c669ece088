#include "host/text.h"

#include <fontconfig/fontconfig.h>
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
  // Fontconfig's best fonts for Japanese text, first that really covers the
  // language and is a TrueType outline file (what both the editors' font
  // atlas and the sample's glyph sheets can read).
  // A configuration of its own, given back whole when done.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  std::string found;
  FcPattern* pattern = FcPatternCreate();
  FcLangSet* want = FcLangSetCreate();
  FcLangSetAdd(want, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, want);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result);
  for (int i = 0; fonts && i < fonts->nfont && found.empty(); ++i) {
    FcPattern* font = fonts->fonts[i];
    FcLangSet* langs = nullptr;
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch ||
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangEqual ||
        FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        std::string(reinterpret_cast<const char*>(format)) != "TrueType" ||
        FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
      continue;
    }
    const std::string path = reinterpret_cast<const char*>(file);
    std::error_code error;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".ttf") == 0 &&
        std::filesystem::exists(path, error)) {
      found = path;
    }
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcLangSetDestroy(want);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}

}  // namespace host
