/* alertcheck PROGRAM-FOLDER COMPANY-FOLDER ALERTS-FOLDER AS-OF-DATE: loads
   libZorBase.so from its own folder, starts a session on the company folder,
   opens KYBCALRT.DB in ALERTS-FOLDER (created when missing) and checks every
   rule of KYBCARUL.DB there as of the date (yyyymmdd). Prints one line per
   rule ("rule NAME CODE checked" or "... false") and then one per alert
   ("alert CODE KEY", the parts of the entity key joined by '|').
   Exit 0 when done, 1 on a bad call, 2 when the library or a function cannot
   be loaded, 3 when the session does not start, 4 when the alerts or rules
   file does not open (said in words; a folder without a rule file is the
   usual case, since rules are made by another program), 5 when no session
   can be had. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "alerts.h"
#include "zorbase_load.h"

typedef int (*SetFn)(const char*);
typedef int32_t (*StartFn)(const char*, const char*);
typedef int32_t (*StopFn)(void);
typedef int32_t (*CreateFn)(IAlertsSession**);
typedef int32_t (*OpenFn)(const char*, const char*, int32_t, int16_t*);
typedef int32_t (*ReadFn)(int16_t, int32_t, void*, int32_t);
typedef int32_t (*CloseFn)(int16_t);

static void* Find(void* lib, const char* name) { return ZorBaseFind(lib, "alertcheck", name); }

/* The entity key's parts, each without its trailing blanks, joined by '|'. */
static void KeyText(const char* key, char* out) {
  int i = 0, n = 0;
  while (i < 64) {
    int start = i, end;
    while (i < 64 && key[i] != 0) ++i;
    end = i;
    while (end > start && key[end - 1] == ' ') --end;
    if (end > start) {
      if (n > 0) out[n++] = '|';
      memcpy(out + n, key + start, (size_t)(end - start));
      n += end - start;
    }
    while (i < 64 && key[i] == 0) ++i;
  }
  out[n] = 0;
}

int main(int argc, char** argv) {
  void* lib;
  SetFn setExe;
  StartFn start;
  StopFn stop;
  CreateFn create;
  OpenFn openFile;
  ReadFn readFile;
  CloseFn closeFile;
  IAlertsSession* session = NULL;
  int16_t alerts = 0, rules = 0;
  int32_t asOf, status, first;
  AlertRuleRec rule;
  AlertRec alert;
  char key[80];
  int code = 0;

  if (argc != 5 || (asOf = (int32_t)strtol(argv[4], NULL, 10)) <= 0) {
    fprintf(stderr, "usage: alertcheck PROGRAM-FOLDER COMPANY-FOLDER ALERTS-FOLDER AS-OF-DATE\n");
    return 1;
  }
  lib = ZorBaseLoad("alertcheck");
  if (!lib) return 2;
  *(void**)&setExe = Find(lib, "ZORCSetExePath");
  *(void**)&start = Find(lib, "ZORCStartSession");
  *(void**)&stop = Find(lib, "ZORCStopSession");
  *(void**)&create = Find(lib, "AlertsCreateSession");
  *(void**)&openFile = Find(lib, "AlertsFileOpen");
  *(void**)&readFile = Find(lib, "AlertsFileRead");
  *(void**)&closeFile = Find(lib, "AlertsFileClose");
  if (!setExe || !start || !stop || !create || !openFile || !readFile || !closeFile) {
    dlclose(lib);
    return 2;
  }
  setExe(argv[1]);
  if (!start(argv[1], argv[2])) {
    fprintf(stderr, "alertcheck: the session did not start\n");
    dlclose(lib);
    return 3;
  }
  status = openFile(argv[3], "KYBCALRT.DB", 1, &alerts);
  if (status != 0) {
    fprintf(stderr, "alertcheck: the alerts file KYBCALRT.DB cannot be opened or made in %s (status %d)\n", argv[3],
            (int)status);
    code = 4;
  } else if ((status = openFile(argv[3], "KYBCARUL.DB", 0, &rules)) == 12) {
    /* Nothing of this system writes rules: they come from the alerts program. */
    fprintf(stderr,
            "alertcheck: %s holds no rule file (KYBCARUL.DB). This system does not make alert rules; they are "
            "written by the separate alerts program, and there is nothing to check until it has saved some.\n",
            argv[3]);
    code = 4;
  } else if (status != 0) {
    fprintf(stderr, "alertcheck: the rule file KYBCARUL.DB in %s does not open (status %d)\n", argv[3], (int)status);
    code = 4;
  } else if (create(&session) != 0 || !session) {
    code = 5;
  } else {
    session->entries->SetContext(session, alerts, asOf);
    for (first = 1; readFile(rules, first, &rule, (int32_t)sizeof rule) == 0; first = 0) {
      int32_t checked = session->entries->CheckRule(session, &rule, 0);
      printf("rule %.*s %d %s\n", (int)strnlen(rule.name, sizeof rule.name), rule.name, (int)rule.condition,
             checked ? "checked" : "false");
    }
    session->entries->Close(session);
    session->entries->Release(session);
    for (first = 1; readFile(alerts, first, &alert, (int32_t)sizeof alert) == 0; first = 0) {
      int32_t condition;
      memcpy(&condition, alert.condition, sizeof condition);
      KeyText(alert.entityKey, key);
      printf("alert %d %s\n", (int)condition, key);
    }
  }
  if (rules) closeFile(rules);
  if (alerts) closeFile(alerts);
  stop();
  dlclose(lib);
  return code;
}
