// The editor dialogs on SDL: one more window beside the game window, with
// its own renderer, where every open dialog is drawn with Dear ImGui. Events
// are routed by window: those of the editor window go to ImGui only.
#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "backends/imgui_impl_sdl.h"
#include "backends/imgui_impl_sdlrenderer.h"
#include "host/common/dialog_model.h"
#include "host/files.h"
#include "host/sdl/sdl_internal.h"
#include "host/text.h"

namespace host {
namespace {

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
bool g_failed = false;
Uint32 g_last_draw = 0;
// The top rows last scrolled to, per (dialog, list), so that a list is only
// scrolled when the program asks.
std::map<std::pair<DialogHandle, int32_t>, int32_t> g_applied_tops;

constexpr int kWidth = 1000, kHeight = 760;
constexpr Uint32 kDrawPeriodMs = 33;

bool EnsureWindow() {
  if (g_window) return true;
  if (g_failed) return false;
  int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
  if (SDL_Window* game = sdl::Window()) {
    int gx, gy, gw, gh;
    SDL_GetWindowPosition(game, &gx, &gy);
    SDL_GetWindowSize(game, &gw, &gh);
    x = gx + gw + 8;
    y = gy;
  }
  g_window = SDL_CreateWindow("Editor", x, y, kWidth, kHeight, SDL_WINDOW_RESIZABLE);
  if (!g_window) {
    g_failed = true;
    return false;
  }
  g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_ACCELERATED);
  if (!g_renderer) g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
  if (!g_renderer) {
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
    g_failed = true;
    return false;
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  std::string font = FindJapaneseFont();
  if (!font.empty()) {
    // Latin, general punctuation through dingbats (→ ∀ ○ ①), the kana and
    // every ideograph, full- and half-width forms.
    static const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2000, 0x27FF, 0x3000, 0x30FF,
                                      0x4E00, 0x9FAF, 0xFF00, 0xFFEF, 0};
    io.Fonts->AddFontFromFileTTF(font.c_str(), 15.0f, nullptr, kRanges);
  }
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForSDLRenderer(g_window);
  ImGui_ImplSDLRenderer_Init(g_renderer);
  return true;
}

std::string U(const std::string& sjis) {
  return SjisToUtf8(sjis);
}

// A user action found while drawing, applied after the frame: procedures
// may open, change or destroy dialogs.
struct Action {
  enum Kind { CLICK, TYPE, SELECT, DOUBLE, CLOSE } kind;
  DialogHandle dialog;
  int32_t control;
  int32_t row;
  std::string text;
};

void DrawControl(common::DialogState& dialog, common::ControlState& state,
                 std::vector<Action>& actions) {
  const DialogControl& c = state.control;
  ImGui::PushID(c.id);
  ImGui::BeginDisabled(!state.enabled);
  std::string label = U(c.label) + "##" + std::to_string(c.id);
  switch (c.kind) {
    case DLG_STATIC:
      ImGui::TextUnformatted(U(state.text).c_str());
      break;
    case DLG_GROUP:
      ImGui::Separator();
      ImGui::TextDisabled("%s", U(c.label).c_str());
      break;
    case DLG_BUTTON:
      if (ImGui::Button(label.c_str()))
        actions.push_back({Action::CLICK, dialog.handle, c.id, 0, {}});
      break;
    case DLG_CHECK: {
      bool checked = state.checked;
      if (ImGui::Checkbox(label.c_str(), &checked)) {
        actions.push_back({Action::CLICK, dialog.handle, c.id, 0, {}});
      }
      break;
    }
    case DLG_RADIO:
      if (c.flags & DLG_PUSHLIKE) {
        if (ImGui::Button(label.c_str()))
          actions.push_back({Action::CLICK, dialog.handle, c.id, 0, {}});
      } else if (ImGui::RadioButton(label.c_str(), state.checked)) {
        actions.push_back({Action::CLICK, dialog.handle, c.id, 0, {}});
      }
      break;
    case DLG_EDIT: {
      char buffer[256];
      std::string text = U(state.text);
      size_t n = std::min(text.size(), sizeof buffer - 1);
      std::copy_n(text.data(), n, buffer);
      buffer[n] = 0;
      ImGui::SetNextItemWidth(c.label.empty() ? 80.0f : 90.0f);
      if (ImGui::InputText(label.c_str(), buffer, sizeof buffer)) {
        actions.push_back({Action::TYPE, dialog.handle, c.id, 0, Utf8ToSjis(buffer)});
      }
      break;
    }
    case DLG_LIST: {
      int rows = c.group > 0 ? c.group : 8;
      // As wide as its longest row: the window sizes itself to its controls.
      float width = 160.0f;
      for (const std::string& row : state.rows) {
        width = std::max(width, ImGui::CalcTextSize(U(row).c_str()).x + 24.0f);
      }
      ImVec2 size(std::min(width, 760.0f),
                  ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(rows) + 4);
      if (ImGui::BeginListBox(label.c_str(), size)) {
        auto key = std::make_pair(dialog.handle, c.id);
        auto applied = g_applied_tops.find(key);
        if (applied == g_applied_tops.end() || applied->second != state.top) {
          ImGui::SetScrollY(ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(state.top));
          g_applied_tops[key] = state.top;
        }
        for (int32_t row = 0; row < static_cast<int32_t>(state.rows.size()); ++row) {
          ImGui::PushID(row);
          if (ImGui::Selectable(U(state.rows[row]).c_str(), state.selection == row,
                                ImGuiSelectableFlags_AllowDoubleClick)) {
            if (ImGui::IsMouseDoubleClicked(0)) {
              actions.push_back({Action::DOUBLE, dialog.handle, c.id, row, {}});
            } else {
              actions.push_back({Action::SELECT, dialog.handle, c.id, row, {}});
            }
          }
          ImGui::PopID();
        }
        ImGui::EndListBox();
      }
      break;
    }
    case DLG_COMBO: {
      std::string preview = state.selection >= 0 && state.selection < (int32_t)state.rows.size()
                                ? U(state.rows[state.selection])
                                : std::string();
      ImGui::SetNextItemWidth(180.0f);
      if (ImGui::BeginCombo(label.c_str(), preview.c_str())) {
        for (int32_t row = 0; row < static_cast<int32_t>(state.rows.size()); ++row) {
          ImGui::PushID(row);
          if (ImGui::Selectable(U(state.rows[row]).c_str(), state.selection == row)) {
            actions.push_back({Action::SELECT, dialog.handle, c.id, row, {}});
          }
          ImGui::PopID();
        }
        ImGui::EndCombo();
      }
      break;
    }
  }
  ImGui::EndDisabled();
  ImGui::PopID();
}

// Small controls of one group share a line, four at most.
bool SharesLine(const DialogControl& previous, const DialogControl& next, int in_line) {
  if (next.flags & DLG_NEW_LINE) return false;
  bool small = next.kind == DLG_CHECK || next.kind == DLG_RADIO || next.kind == DLG_BUTTON ||
               next.kind == DLG_EDIT;
  return small && previous.kind == next.kind && in_line < 4;
}

void DrawAll() {
  if (!EnsureWindow()) return;
  std::vector<common::DialogState*> dialogs = common::OpenDialogs();
  // While a modal dialog runs, only the newest modal one takes input.
  DialogHandle active = 0;
  for (common::DialogState* dialog : dialogs) {
    if (dialog->modal) active = dialog->handle;
  }
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  std::vector<Action> actions;
  for (common::DialogState* dialog : dialogs) {
    if (dialog->x >= 0 && dialog->y >= 0) {
      // Positions are the original's screen pixels; the editor window is
      // smaller than a screen, so they are scaled into it.
      ImGui::SetNextWindowPos(ImVec2(dialog->x * 0.6f, dialog->y * 0.6f), ImGuiCond_Appearing);
    }
    bool open = true;
    std::string title = U(dialog->caption) + "##" + std::to_string(dialog->handle);
    ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::BeginDisabled(active != 0 && dialog->handle != active);
    int in_line = 0;
    const DialogControl* previous = nullptr;
    for (common::ControlState& state : dialog->controls) {
      if (previous && SharesLine(*previous, state.control, in_line)) {
        ImGui::SameLine();
        ++in_line;
      } else {
        in_line = 1;
      }
      DrawControl(*dialog, state, actions);
      previous = &state.control;
    }
    ImGui::EndDisabled();
    ImGui::End();
    if (!open && (active == 0 || dialog->handle == active)) {
      actions.push_back({Action::CLOSE, dialog->handle, 0, 0, {}});
    }
  }
  ImGui::Render();
  SDL_SetRenderDrawColor(g_renderer, 40, 40, 48, 255);
  SDL_RenderClear(g_renderer);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(g_renderer);
  for (const Action& a : actions) {
    switch (a.kind) {
      case Action::CLICK:
        common::UserClick(a.dialog, a.control);
        break;
      case Action::TYPE:
        common::UserType(a.dialog, a.control, a.text);
        break;
      case Action::SELECT:
        common::UserSelect(a.dialog, a.control, a.row);
        break;
      case Action::DOUBLE:
        common::UserDoubleClick(a.dialog, a.control, a.row);
        break;
      case Action::CLOSE:
        common::UserClose(a.dialog);
        break;
    }
  }
}

bool ForEditor(const SDL_Event& e) {
  if (!g_window) return false;
  Uint32 id = SDL_GetWindowID(g_window);
  switch (e.type) {
    case SDL_WINDOWEVENT:
      return e.window.windowID == id;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return e.key.windowID == id;
    case SDL_TEXTINPUT:
      return e.text.windowID == id;
    case SDL_TEXTEDITING:
      return e.edit.windowID == id;
    case SDL_MOUSEMOTION:
      return e.motion.windowID == id;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return e.button.windowID == id;
    case SDL_MOUSEWHEEL:
      return e.wheel.windowID == id;
    default:
      return false;
  }
}

}  // namespace

namespace sdl {

bool DialogsTakeEvent(const SDL_Event& e) {
  if (!ForEditor(e)) return false;
  if (ImGui::GetCurrentContext()) ImGui_ImplSDL2_ProcessEvent(&e);
  // The editor window's close box closes nothing: the dialogs have theirs.
  return true;
}

void DialogsFrame() {
  if (common::OpenDialogs().empty()) {
    if (g_window) SDL_HideWindow(g_window);
    return;
  }
  Uint32 now = SDL_GetTicks();
  if (g_window && now - g_last_draw < kDrawPeriodMs) return;
  g_last_draw = now;
  if (g_window) SDL_ShowWindow(g_window);
  DrawAll();
}

}  // namespace sdl

int32_t DialogRunModal(const DialogTemplate& dialog, DialogProc proc) {
  DialogHandle handle = common::OpenDialog(dialog, std::move(proc), true);
  if (!handle) return 0;
  bool quit = false;
  // The game's frames stop here: only the dialogs are served.
  while (!quit) {
    common::DialogState* state = common::FindDialog(handle);
    if (!state || state->ended || !EnsureWindow()) break;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) quit = true;
      sdl::DialogsTakeEvent(e);
    }
    SDL_ShowWindow(g_window);
    DrawAll();
    SDL_Delay(15);
  }
  common::DialogState* state = common::FindDialog(handle);
  int32_t code = state && state->ended ? state->end_code : DLG_ID_CANCEL;
  DialogDestroy(handle);
  if (quit) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  }
  return code;
}

bool DialogsHavePointer() {
  return g_window && SDL_GetMouseFocus() == g_window;
}

bool DialogChooseFile(const std::string& folder, const std::string& extension, bool save,
                      std::string* path) {
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::vector<std::string> files;
  for (const std::string& name : ListDirectory(folder)) {
    if (name.size() >= extension.size() &&
        lower(name.substr(name.size() - extension.size())) == lower(extension)) {
      files.push_back(name);
    }
  }
  std::sort(files.begin(), files.end());
  enum { kList = 100, kName = 101 };
  DialogTemplate chooser{0,
                         save ? "\x95\xdb\x91\xb6" : "\x8a\x4a\x82\xad",
                         -1,
                         -1,
                         {{kList, DLG_LIST, "", 16},
                          {kName, DLG_EDIT, "", 0, DLG_NEW_LINE},
                          {DLG_ID_OK, DLG_BUTTON, "OK", 0, DLG_NEW_LINE},
                          {DLG_ID_CANCEL, DLG_BUTTON, "Cancel"}}};
  std::string chosen;
  bool ok = false;
  std::string start = *path;
  size_t slash = start.find_last_of("\\/");
  if (slash != std::string::npos) start = start.substr(slash + 1);
  DialogRunModal(chooser, [&](DialogHandle h, const DialogEvent& e) {
    if (e.message == DLG_MSG_INIT) {
      for (const std::string& f : files) DialogListAdd(h, kList, f);
      DialogSetText(h, kName, start);
    } else if (e.message == DLG_MSG_COMMAND) {
      if (e.control == kList && (e.notify == DLG_SELCHANGE || e.notify == DLG_DBLCLK)) {
        DialogSetText(h, kName, DialogListRow(h, kList, DialogListSelection(h, kList)));
      }
      bool accept = e.control == DLG_ID_OK || (e.control == kList && e.notify == DLG_DBLCLK);
      if (accept) {
        chosen = DialogGetText(h, kName);
        std::string game_path = folder.empty() ? chosen : folder + "\\" + chosen;
        if (!chosen.empty() && (save || FileExists(game_path))) {
          chosen = game_path;
          ok = true;
          DialogEnd(h, DLG_ID_OK);
        }
      } else if (e.control == DLG_ID_CANCEL) {
        DialogEnd(h, DLG_ID_CANCEL);
      }
    }
  });
  if (ok) *path = chosen;
  return ok;
}

}  // namespace host
