/*
 * Shows messages and trace lines to the user, converting the game's Shift-JIS text to UTF-8 first.
 */
#include <cstdio>
#include <cstdlib>

#include "host/message_box.h"
#include "host/sdl/sdl_internal.h"
#include "host/text.h"

namespace host {
namespace {
bool g_trace_output = false;
}  // namespace

void ShowMessageBox(const std::string& text_sjis, const std::string& caption_sjis) {
  const std::string text = SjisToUtf8(text_sjis);
  const std::string caption = SjisToUtf8(caption_sjis);
  // Written and flushed before the box opens, since the box blocks until it is dismissed.
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  if (sdl::HasRealDisplay() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(),
                                                        text.c_str(), nullptr) != 0) {
    std::fprintf(stderr, "tvo: the message box could not be shown: %s\n", SDL_GetError());
  }
}

void WriteTrace(const std::string& text_sjis) {
  // Looked up once, at the first call; the variable only has to exist, whatever its value.
  static const bool from_environment = std::getenv("TVO_TRACE") != nullptr;
  if (!g_trace_output && !from_environment) return;
  std::fprintf(stderr, "%s\n", SjisToUtf8(text_sjis).c_str());
}

void EnableTraceOutput(bool on) {
  g_trace_output = on;
}

}  // namespace host
