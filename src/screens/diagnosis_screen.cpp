/*
 * NewDiagnosisScreen calls PENDING and returns null, creating no screen object.
 */
#include "screens/diagnosis_screen.h"

#include "platform/pending.h"

DiagnosisScreen* NewDiagnosisScreen() {
  PENDING();
  return nullptr;
}
