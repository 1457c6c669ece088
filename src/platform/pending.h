// Marks the body of a function whose module is not written yet. Such a body
// does nothing else and returns the function's failure value; the module's
// author removes the marker when writing the real body.
#pragma once

#define PENDING() static_cast<void>(0)
