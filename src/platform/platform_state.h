// The platform layer's globals put back to their start values, as a fresh
// process has them: the shell, the display, input, sound, the generator.
// Tests run it before each test (through the layers above, whose own
// resets end with this one).
#pragma once

void ResetPlatformState();
