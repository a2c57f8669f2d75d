/*
 * Takes a caller's form through the life of one window, with placement, layout, lookup and
 * generate routines drawn from the setup; no session is started or ended here.
 */
#include "ledger/gen_screen.h"

#include <cstdio>

#include "core/screenfields.h"
#include "core/screenkeys.h"

int GenScreenRun(TagForm* form, const GenScreenSetup& setup) {
  ScreenColorsGet(form->window.colors, kColorsEntry);
  std::snprintf(form->window.resource, sizeof form->window.resource, "%s", setup.layout);
  if (PkWindowOpen(&form->window, setup.top, setup.left, setup.bottom, setup.right, kPkFrameDouble, 1, 32, nullptr) != 0)
    return 1;
  PkWindowPrepare(&form->window);
  ScreenKeysInit(&form->keys, kKeysLookup, 0);
  // These come off after ScreenKeysInit, which sets up the key table, and before PkKeyFinish
  // closes the setup.
  PkKeyUnbind(&form->keys, kPkKeyF6);
  PkKeyUnbind(&form->keys, kPkKeyF8);
  PkKeyBind(&form->keys, kPkKeyF5, setup.lookup);
  PkKeyBind(&form->keys, kPkKeyF10, setup.generate);
  PkKeyCaption(&form->keys, kPkKeyF10, "Generate");
  PkKeyFinish(&form->keys);
  form->startRoutine = setup.start;
  form->leaveRoutine = &ScreenLeaveRoutine;
  form->refuseRoutine = setup.refuse;
  PkFormRun(form);
  PkWindowClose(&form->window);
  return 0;
}
