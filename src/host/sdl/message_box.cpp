#include <cstdio>

#include "host/message_box.h"
#include "host/sdl/sdl_internal.h"
#include "host/text.h"

namespace host {

void ShowMessageBox(const std::string& text_sjis, const std::string& caption_sjis) {
  std::string text = SjisToUtf8(text_sjis);
  std::string caption = SjisToUtf8(caption_sjis);
  if (sdl::HasRealDisplay() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(),
                                                        text.c_str(), nullptr) == 0) {
    return;
  }
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
}

void WriteTrace(const std::string& text_sjis) {
  std::fprintf(stderr, "%s\n", SjisToUtf8(text_sjis).c_str());
}

}  // namespace host
