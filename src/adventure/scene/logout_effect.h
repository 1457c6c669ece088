// The logout: sparks over a whitened capture that melts in a smearing blur,
// ending black.
#pragma once

#include <cstdint>

#include "adventure/scene/leaving_effect.h"

class LogoutEffect : public LeavingEffect {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Update() override;
  void Draw() override;
};
