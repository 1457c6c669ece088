// Message windows. A placeholder until the message-window module lands: the
// fields the saves read and the calls the scene services make.
#pragma once

#include <cstdint>

#include "adventure/screen_object.h"

class MessageWindow : public ScreenObject {
public:
  void RemoveNamePlate();
  void CloseChildren();

  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t kind = 0;
};
