// The editor dialogs on SDL: one more window beside the game window, with
// its own renderer, where every open dialog is drawn with Dear ImGui. Events
// are routed by window: those of the editor window go to ImGui only.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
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
// Input of the editor window waiting for the next frame: the ImGui version
// here sets a key's state straight from its event, so a press and release
// between two frames would be lost. Each frame takes at most one change of
// each key, in order.
std::deque<SDL_Event> g_queued;
// ImGui windows are named by slot, not by dialog, so that a closed dialog's
// window is reused by the next one instead of staying for the whole run.
std::map<DialogHandle, int32_t> g_slots;
// Per dialog: where the layout put it, whether the user has moved it since,
// and how many frames it has been drawn (its size is known after two).
struct Placement {
  bool placed = false;
  bool user_moved = false;
  bool cut = false;  // smaller than its content, which scrolls
  int32_t frames = 0;
  common::DialogRect at;
  float body_w = 0, body_h = 0;  // the modal body's content, last frame
};
std::map<DialogHandle, Placement> g_placements;
// The list of each dialog that the arrow keys move in: the last one used.
std::map<DialogHandle, int32_t> g_key_lists;
// The characters the font atlas holds; a text needing more rebuilds it.
std::set<ImWchar> g_glyphs;
std::string g_font;
std::string g_last_layout;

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
  g_font = FindJapaneseFont();
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForSDLRenderer(g_window);
  ImGui_ImplSDLRenderer_Init(g_renderer);
  return true;
}

std::string U(const std::string& sjis) {
  return SjisToUtf8(sjis);
}

// Adds the characters of a UTF-8 text to `out`.
void AddCharacters(const std::string& utf8, std::set<ImWchar>* out) {
  const char* p = utf8.c_str();
  const char* end = p + utf8.size();
  while (p < end) {
    unsigned int c = 0;
    const int n = ImTextCharFromUtf8(&c, p, end);
    if (n <= 0) break;
    p += n;
    if (c >= 0x20 && c <= 0xFFFF) out->insert(static_cast<ImWchar>(c));
  }
}

// Every character the open dialogs show: captions, labels, texts and rows.
std::set<ImWchar> ShownCharacters() {
  std::set<ImWchar> shown;
  for (common::DialogState* dialog : common::OpenDialogs()) {
    AddCharacters(U(dialog->caption), &shown);
    for (const common::ControlState& state : dialog->controls) {
      AddCharacters(U(state.control.label), &shown);
      AddCharacters(U(state.text), &shown);
      for (const std::string& row : state.rows) AddCharacters(U(row), &shown);
    }
  }
  return shown;
}

// The font atlas holds Latin, the kana and every character shown so far;
// a dialog showing one more ("α" of a label, a kanji of a file name) makes
// it again before the frame.
void EnsureGlyphs() {
  if (g_font.empty()) return;
  std::set<ImWchar> wanted = ShownCharacters();
  bool missing = g_glyphs.empty();
  for (ImWchar c : wanted) missing = missing || !g_glyphs.count(c);
  if (!missing) return;
  for (ImWchar c = 0x20; c < 0x7F; ++c) wanted.insert(c);
  for (ImWchar c = 0x3000; c <= 0x30FF; ++c) wanted.insert(c);
  for (ImWchar c = 0xFF01; c <= 0xFF9F; ++c) wanted.insert(c);
  g_glyphs.insert(wanted.begin(), wanted.end());
  ImFontGlyphRangesBuilder builder;
  for (ImWchar c : g_glyphs) builder.AddChar(c);
  static ImVector<ImWchar> ranges;
  ranges.clear();
  builder.BuildRanges(&ranges);
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  io.Fonts->AddFontFromFileTTF(g_font.c_str(), 15.0f, nullptr, ranges.Data);
  io.Fonts->Build();
  ImGui_ImplSDLRenderer_DestroyFontsTexture();
  ImGui_ImplSDLRenderer_CreateFontsTexture();
}

int32_t MissingGlyphs() {
  ImFont* font = ImGui::GetFont();
  int32_t missing = 0;
  for (ImWchar c : ShownCharacters()) {
    if (!font || !font->FindGlyphNoFallback(c)) ++missing;
  }
  return missing;
}

// The lowest ImGui window slot no open dialog uses.
int32_t SlotOf(DialogHandle handle) {
  auto it = g_slots.find(handle);
  if (it != g_slots.end()) return it->second;
  std::set<int32_t> used;
  for (const auto& [h, slot] : g_slots) used.insert(slot);
  int32_t slot = 0;
  while (used.count(slot)) ++slot;
  g_slots[handle] = slot;
  return slot;
}

// Forgets the dialogs that are gone; their windows' buffers are given back.
void ForgetClosed() {
  for (auto it = g_slots.begin(); it != g_slots.end();) {
    if (common::FindDialog(it->first)) {
      ++it;
      continue;
    }
    const std::string name = "###dialog" + std::to_string(it->second);
    if (ImGuiWindow* window = ImGui::FindWindowByName(name.c_str())) {
      ImGui::GcCompactTransientWindowBuffers(window);
    }
    g_placements.erase(it->first);
    g_key_lists.erase(it->first);
    for (auto top = g_applied_tops.begin(); top != g_applied_tops.end();) {
      top = top->first.first == it->first ? g_applied_tops.erase(top) : std::next(top);
    }
    it = g_slots.erase(it);
  }
}

// Input waiting since the last frame, handed to ImGui with at most one
// change of each key.
void DrainQueued() {
  std::set<SDL_Scancode> changed;
  ImGuiIO& io = ImGui::GetIO();
  while (!g_queued.empty()) {
    SDL_Event& e = g_queued.front();
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
      const SDL_Scancode key = e.key.keysym.scancode;
      if (changed.count(key)) break;
      changed.insert(key);
      if (key >= 0 && key < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[key] = e.type == SDL_KEYDOWN;
      // The modifiers as they were with this key, not as they are now.
      const Uint16 mod = e.key.keysym.mod;
      io.KeyShift = (mod & KMOD_SHIFT) != 0;
      io.KeyCtrl = (mod & KMOD_CTRL) != 0;
      io.KeyAlt = (mod & KMOD_ALT) != 0;
      io.KeySuper = (mod & KMOD_GUI) != 0;
    } else {
      ImGui_ImplSDL2_ProcessEvent(&e);
    }
    g_queued.pop_front();
  }
}

bool KeyPressed(ImGuiKey key) {
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key));
}

// Writes where every dialog and each of its controls were drawn, when
// TVO_EDITOR_LAYOUT names a file (the window tests read it).
void WriteLayout(int32_t width, int32_t height) {
  const char* path = std::getenv("TVO_EDITOR_LAYOUT");
  if (!path || !*path) return;
  std::ostringstream out;
  out << "window " << width << " " << height << "\n";
  for (common::DialogState* dialog : common::OpenDialogs()) {
    const common::DialogRect& r = dialog->drawn;
    out << "dialog " << dialog->id << " " << r.x << " " << r.y << " " << r.w << " " << r.h << " "
        << (dialog->modal ? "modal" : "modeless") << "\n";
    for (const common::ControlState& state : dialog->controls) {
      if (state.control.id == 0) continue;
      const common::DialogRect& c = state.drawn;
      out << "control " << dialog->id << " " << state.control.id << " " << c.x << " " << c.y << " "
          << c.w << " " << c.h << "\n";
      if (state.control.kind == DLG_EDIT) {
        out << "text " << dialog->id << " " << state.control.id << " " << U(state.text) << "\n";
      }
    }
  }
  out << "missing-glyphs " << MissingGlyphs() << "\n";
  out << "imgui-windows " << ImGui::GetCurrentContext()->Windows.Size << "\n";
  if (out.str() == g_last_layout) return;
  g_last_layout = out.str();
  const std::string temp = std::string(path) + ".tmp";
  {
    std::ofstream file(temp, std::ios::trunc);
    file << g_last_layout;
  }
  std::rename(temp.c_str(), path);
}

common::DialogRect ItemRect() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {static_cast<int32_t>(a.x), static_cast<int32_t>(a.y), static_cast<int32_t>(b.x - a.x),
          static_cast<int32_t>(b.y - a.y)};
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

// Lists whose selection the arrow keys moved: scrolled to it once.
std::set<std::pair<DialogHandle, int32_t>> g_scroll_to_selection;

void Label(const std::string& sjis) {
  if (sjis.empty()) return;
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(U(sjis).c_str());
  ImGui::SameLine();
}

void DrawControl(common::DialogState& dialog, common::ControlState& state,
                 std::vector<Action>& actions) {
  const DialogControl& c = state.control;
  ImGui::PushID(c.id);
  ImGui::BeginDisabled(!state.enabled);
  std::string label = U(c.label) + "##" + std::to_string(c.id);
  const std::string hidden = "##" + std::to_string(c.id);
  switch (c.kind) {
    case DLG_STATIC:
      ImGui::TextUnformatted(U(state.text).c_str());
      break;
    case DLG_GROUP:
      break;  // drawn as a box around its controls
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
      // The label stands before its own field, as in the templates.
      Label(c.label);
      ImGui::SetNextItemWidth(80.0f);
      if (ImGui::InputText(hidden.c_str(), buffer, sizeof buffer)) {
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
      Label(c.label);
      if (ImGui::BeginListBox(hidden.c_str(), size)) {
        auto key = std::make_pair(dialog.handle, c.id);
        auto applied = g_applied_tops.find(key);
        if (applied == g_applied_tops.end() || applied->second != state.top) {
          ImGui::SetScrollY(ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(state.top));
          g_applied_tops[key] = state.top;
        }
        const bool scroll = g_scroll_to_selection.erase(key) > 0;
        for (int32_t row = 0; row < static_cast<int32_t>(state.rows.size()); ++row) {
          ImGui::PushID(row);
          if (ImGui::Selectable(U(state.rows[row]).c_str(), state.selection == row,
                                ImGuiSelectableFlags_AllowDoubleClick)) {
            g_key_lists[dialog.handle] = c.id;
            if (ImGui::IsMouseDoubleClicked(0)) {
              actions.push_back({Action::DOUBLE, dialog.handle, c.id, row, {}});
            } else {
              actions.push_back({Action::SELECT, dialog.handle, c.id, row, {}});
            }
          }
          if (scroll && row == state.selection) ImGui::SetScrollHereY();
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
      Label(c.label);
      ImGui::SetNextItemWidth(180.0f);
      if (ImGui::BeginCombo(hidden.c_str(), preview.c_str())) {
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
  state.drawn = ItemRect();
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

bool IsFooterButton(const common::DialogState& dialog, const common::ControlState& state) {
  return dialog.modal && state.control.kind == DLG_BUTTON &&
         (state.control.id == DLG_ID_OK || state.control.id == DLG_ID_CANCEL);
}

// The controls in template order; a group box holds the controls after it
// up to the next group box. A modal dialog's OK and cancel are left for
// its footer.
void DrawBody(common::DialogState& dialog, std::vector<Action>& actions) {
  int in_line = 0;
  const DialogControl* previous = nullptr;
  bool in_box = false;
  auto close_box = [&] {
    if (!in_box) return;
    ImGui::Unindent(8.0f);
    ImGui::EndGroup();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(a.x - 4, a.y - 2), ImVec2(b.x + 4, b.y + 3),
                                        ImGui::GetColorU32(ImGuiCol_Border));
    ImGui::Dummy(ImVec2(0, 4));
    in_box = false;
  };
  for (common::ControlState& state : dialog.controls) {
    if (IsFooterButton(dialog, state)) continue;
    if (state.control.kind == DLG_GROUP) {
      close_box();
      previous = nullptr;
      if (state.control.label.empty()) continue;
      ImGui::BeginGroup();
      ImGui::TextDisabled("%s", U(state.control.label).c_str());
      state.drawn = ItemRect();
      ImGui::Indent(8.0f);
      in_box = true;
      continue;
    }
    if (previous && SharesLine(*previous, state.control, in_line)) {
      ImGui::SameLine();
      ++in_line;
    } else {
      in_line = 1;
    }
    DrawControl(dialog, state, actions);
    previous = &state.control;
  }
  close_box();
}

void DrawAll() {
  if (!EnsureWindow()) return;
  DrainQueued();
  ForgetClosed();
  EnsureGlyphs();
  std::vector<common::DialogState*> dialogs = common::OpenDialogs();
  // While a modal dialog runs, only the newest modal one takes input.
  DialogHandle active = 0;
  for (common::DialogState* dialog : dialogs) {
    if (dialog->modal) active = dialog->handle;
  }
  int win_w = kWidth, win_h = kHeight;
  SDL_GetWindowSize(g_window, &win_w, &win_h);
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const ImGuiStyle& style = ImGui::GetStyle();
  std::vector<Action> actions;
  int32_t grow_to = win_h;
  for (common::DialogState* dialog : dialogs) {
    Placement& p = g_placements[dialog->handle];
    const common::DialogRect size = dialog->drawn;
    if (!p.placed && p.frames >= 3) {
      // The size is known now: the place follows from it.
      common::DialogRect want{0, 0, size.w, size.h};
      if (dialog->modal) {
        // Centred over the dialog that opened it, inside the window.
        common::DialogState* opener = common::FindDialog(dialog->opener);
        const common::DialogRect o =
            opener ? opener->drawn : common::DialogRect{0, 0, win_w, win_h};
        want.x = std::clamp(o.x + (o.w - size.w) / 2, 0, std::max(0, win_w - size.w));
        want.y = std::clamp(o.y + (o.h - size.h) / 2, 0, std::max(0, win_h - size.h));
        p.at = want;
      } else {
        // Positions are the original's screen pixels; the editor window is
        // smaller than a screen, so they are scaled into it. A window that
        // would cover another or leave the editor window goes elsewhere.
        want.x = dialog->x >= 0 ? static_cast<int32_t>(dialog->x * 0.6f) : 0;
        want.y = dialog->y >= 0 ? static_cast<int32_t>(dialog->y * 0.6f) : 0;
        std::vector<common::DialogRect> taken;
        for (common::DialogState* other : dialogs) {
          if (other == dialog || other->modal || !g_placements[other->handle].placed) continue;
          taken.push_back(other->drawn);
        }
        // The window may grow as tall as the screen allows to hold it.
        SDL_Rect usable{0, 0, win_w, win_h};
        SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(g_window), &usable);
        int wy = 0;
        SDL_GetWindowPosition(g_window, nullptr, &wy);
        const int32_t tallest = std::max(win_h, usable.y + usable.h - std::max(wy, usable.y));
        p.at = common::PlaceDialog(want, taken, win_w, tallest);
        p.cut = p.cut || p.at.w < size.w || p.at.h < size.h;
        grow_to = std::max(grow_to, std::min(p.at.y + p.at.h + 4, tallest));
      }
      p.placed = true;
      ImGui::SetNextWindowPos(ImVec2(static_cast<float>(p.at.x), static_cast<float>(p.at.y)),
                              ImGuiCond_Always);
    } else if (!p.placed) {
      // Drawn out of sight until its size is known.
      ImGui::SetNextWindowPos(ImVec2(static_cast<float>(win_w + 100), 0), ImGuiCond_Always);
    }
    if (dialog->modal) {
      ImGui::SetNextWindowSizeConstraints(
          ImVec2(0, 0), ImVec2(static_cast<float>(win_w - 8), static_cast<float>(win_h - 8)));
    } else if (p.placed && p.cut) {
      // Cut to the place the layout found: the rest scrolls.
      ImGui::SetNextWindowSizeConstraints(
          ImVec2(0, 0), ImVec2(static_cast<float>(p.at.w), static_cast<float>(p.at.h)));
    }
    bool open = true;
    std::string title = U(dialog->caption) + "###dialog" + std::to_string(SlotOf(dialog->handle));
    ImGui::Begin(title.c_str(), &open,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoCollapse);
    const bool takes_input = active == 0 || dialog->handle == active;
    ImGui::BeginDisabled(!takes_input);
    if (dialog->modal) {
      // A body taller than the window scrolls; OK and cancel stay below it.
      const float footer = ImGui::GetFrameHeightWithSpacing() + style.ItemSpacing.y;
      const float title_h = ImGui::GetFrameHeight();
      const float max_h = static_cast<float>(win_h) - 8 - title_h - footer -
                          style.WindowPadding.y * 2 - style.ItemSpacing.y;
      const float max_w = static_cast<float>(win_w) - 8 - style.WindowPadding.x * 2;
      const bool scrolls = p.body_h > max_h;
      ImVec2 body(std::max(std::min(p.body_w + (scrolls ? style.ScrollbarSize : 0), max_w), 40.0f),
                  std::max(std::min(p.body_h, max_h), 20.0f));
      ImGui::BeginChild("body", body, false, ImGuiWindowFlags_HorizontalScrollbar);
      DrawBody(*dialog, actions);
      ImGuiWindow* child = ImGui::GetCurrentWindow();
      p.body_w = child->ContentSizeIdeal.x + 2;
      p.body_h = child->ContentSizeIdeal.y + 2;
      ImGui::EndChild();
      bool first = true;
      for (common::ControlState& state : dialog->controls) {
        if (!IsFooterButton(*dialog, state)) continue;
        if (!first) ImGui::SameLine();
        first = false;
        DrawControl(*dialog, state, actions);
      }
    } else {
      DrawBody(*dialog, actions);
    }
    if (takes_input && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
      // Keys of a dialog: Enter confirms and Escape cancels a modal one,
      // the arrows move in its list.
      common::ControlState* ok = common::FindControl(dialog, DLG_ID_OK);
      if (dialog->modal && (KeyPressed(ImGuiKey_Enter) || KeyPressed(ImGuiKey_KeyPadEnter)) && ok &&
          ok->enabled) {
        actions.push_back({Action::CLICK, dialog->handle, DLG_ID_OK, 0, {}});
      } else if (dialog->modal && KeyPressed(ImGuiKey_Escape)) {
        actions.push_back({Action::CLOSE, dialog->handle, 0, 0, {}});
      } else if (!ImGui::GetIO().WantTextInput &&
                 (KeyPressed(ImGuiKey_UpArrow) || KeyPressed(ImGuiKey_DownArrow))) {
        int32_t list = 0;
        auto known = g_key_lists.find(dialog->handle);
        if (known != g_key_lists.end()) list = known->second;
        for (const common::ControlState& state : dialog->controls) {
          if (!list && state.control.kind == DLG_LIST) list = state.control.id;
        }
        common::ControlState* state = common::FindControl(dialog, list);
        if (state && !state->rows.empty()) {
          const int32_t last = static_cast<int32_t>(state->rows.size()) - 1;
          const int32_t row =
              std::clamp(state->selection + (KeyPressed(ImGuiKey_UpArrow) ? -1 : 1), 0, last);
          if (row != state->selection) {
            actions.push_back({Action::SELECT, dialog->handle, list, row, {}});
            g_scroll_to_selection.insert({dialog->handle, list});
          }
        }
      }
    }
    ImGui::EndDisabled();
    const ImVec2 pos = ImGui::GetWindowPos(), wsize = ImGui::GetWindowSize();
    dialog->drawn = {static_cast<int32_t>(pos.x), static_cast<int32_t>(pos.y),
                     static_cast<int32_t>(wsize.x), static_cast<int32_t>(wsize.y)};
    ImGui::End();
    ++p.frames;
    if (p.placed) {
      if (dialog->drawn.x != p.at.x || dialog->drawn.y != p.at.y) {
        // Moved by the user: kept where it is while the dialog is open.
        p.user_moved = true;
      } else if (!p.user_moved && (dialog->drawn.w != p.at.w || dialog->drawn.h != p.at.h)) {
        // It grew or shrank where the layout put it: placed again when it
        // now covers another or leaves the window.
        p.at.w = dialog->drawn.w;
        p.at.h = dialog->drawn.h;
        bool clash = p.at.x + p.at.w > win_w || p.at.y + p.at.h > win_h;
        for (common::DialogState* other : dialogs) {
          if (other != dialog && !other->modal && !dialog->modal &&
              common::Overlap(other->drawn, dialog->drawn)) {
            clash = true;
          }
        }
        if (clash) p.placed = false;
      }
    }
    if (!open && takes_input) {
      actions.push_back({Action::CLOSE, dialog->handle, 0, 0, {}});
    }
  }
  ImGui::Render();
  SDL_SetRenderDrawColor(g_renderer, 40, 40, 48, 255);
  SDL_RenderClear(g_renderer);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(g_renderer);
  WriteLayout(win_w, win_h);
  if (grow_to > win_h) {
    // The editor window grows to hold its windows, as far as the screen
    // allows.
    SDL_SetWindowSize(g_window, win_w, grow_to);
  }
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
  if (ImGui::GetCurrentContext()) g_queued.push_back(e);
  // The editor window's close box closes nothing: the dialogs have theirs.
  return true;
}

void DialogsFrame() {
  if (common::OpenDialogs().empty()) {
    g_queued.clear();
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
