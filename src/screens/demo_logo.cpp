/*
 * NewDemoLogo calls PENDING and returns null, so no logo object is created.
 */
#include "screens/demo_logo.h"

#include "platform/pending.h"

DemoLogo* NewDemoLogo() {
  PENDING();
  return nullptr;
}
