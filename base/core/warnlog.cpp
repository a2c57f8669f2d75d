/*
 * Keeps a log in the company data folder in which a pair of key texts is recorded once.
 * InsertWarnMRecord drives the rest: it takes the caller's record object or opens one through
 * GetWarnMDbio, which first creates the file if need be, then looks the pair up, inserts a new
 * record and counts the pair again before committing. These steps share the object's data and key
 * buffers, so a read replaces what the step before left there.
 */
#include "core/warnlog.h"

#include <strings.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/sharedstate.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

std::string WarnMPath() {
  std::string path = DataPath();
  if (!path.empty() && path.back() != '/') path += '/';
  return path + kWarnMFileName;
}

void Report(int status, int operation) {
  std::string path = WarnMPath();
  MsgDbErrorPath(status, 1, operation, path.c_str(), 0);
}

// Key texts are fixed 32-byte fields: longer texts are cut, not overrun.
void PutKey(char* field, const char* text) {
  std::memset(field, 0, kWarnMKeySize);
  if (text) std::memcpy(field, text, strnlen(text, kWarnMKeySize));
}

// Cuts and zero-fills text the way the field was written, then compares without regard to case. A
// 40-character key therefore matches a field that holds its first 32 characters.
bool SameKey(const char* field, const char* text) {
  char k[kWarnMKeySize];
  PutKey(k, text);
  return ::strncasecmp(field, k, kWarnMKeySize) == 0;
}

// Records of the pair, read inside the transaction after our insert took the
// file's write lock.
int PairCount(NxRecord* rec, const TagWarnM& pair, int keyNumber) {
  // The reads below overwrite the object's data buffer, so the caller's record is set aside here
  // and put back before the return.
  TagWarnM keep;
  auto* r = static_cast<TagWarnM*>(NxRecordData(rec));
  std::memcpy(&keep, r, sizeof keep);
  auto* key = static_cast<char*>(NxRecordKey(rec));
  // Copies both keys in one go, which relies on key2 following key1 directly in TagWarnM, as the
  // two segments do in the file's key.
  std::memcpy(key, pair.key1, 2 * kWarnMKeySize);
  int count = 0;
  // Equal pairs lie together in key order, so the count stops at the first other pair or at a
  // status other than 0. Our own record alone gives 1; another program's record of the pair makes
  // it 2.
  for (int16_t st = NxRecordRead(rec, nx::kOpGetEqual, static_cast<int16_t>(keyNumber));
       st == 0 && ::strncasecmp(r->key1, pair.key1, kWarnMKeySize) == 0 &&
       ::strncasecmp(r->key2, pair.key2, kWarnMKeySize) == 0;
       st = NxRecordRead(rec, nx::kOpGetNext, static_cast<int16_t>(keyNumber))) {
    ++count;
  }
  std::memcpy(r, &keep, sizeof keep);
  return count;
}

}  // namespace

char* GetDateTimeStamp(const WarnTime* time, int32_t date, char* out) {
  if (!out) return out;
  WarnTime now{};
  if (!time) {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    localtime_r(&tv.tv_sec, &tm);
    now.hour = static_cast<uint16_t>(tm.tm_hour);
    now.minute = static_cast<uint16_t>(tm.tm_min);
    now.second = static_cast<uint16_t>(tm.tm_sec);
    now.milliseconds = static_cast<uint16_t>(tv.tv_usec / 1000);
    time = &now;
  }
  if (date == 0) date = PkToday();
  // Each part kept to its width, so that the stamp always fills its field.
  const auto day = static_cast<uint32_t>(date) % 100000000u;
  // Eight digits, a blank and twelve characters of time make 21, and the NUL fills the 22 bytes.
  // The remainders hold an odd value to its width: an hour of 123 prints as 23.
  std::snprintf(out, kWarnMStampSize, "%08u %02u:%02u:%02u:%03u", static_cast<unsigned>(day),
                static_cast<unsigned>(time->hour % 100u), static_cast<unsigned>(time->minute % 100u),
                static_cast<unsigned>(time->second % 100u), static_cast<unsigned>(time->milliseconds % 1000u));
  return out;
}

int KyWarnMCreateFile() {
  std::string path = WarnMPath();
  if (NxExists(path.c_str()) == 0) return 1;
  nx::NxFileSpec spec{};
  spec.recordLength = sizeof(TagWarnM);
  spec.pageSize = 4096;
  // One key in two segments, bytes 1-32 and 33-64 counted from 1, so the count stays 1 although
  // two specs are passed.
  spec.keyCount = 1;
  nx::NxKeySpec keys[2]{};
  keys[0].position = 1;
  keys[0].length = kWarnMKeySize;
  keys[0].flags = 0x411;
  keys[1].position = 33;
  keys[1].length = kWarnMKeySize;
  keys[1].flags = 0x401;
  int16_t st = NxCreate(path.c_str(), &spec, keys, sizeof keys);
  if (st == 59) return 1;  // made by another program meanwhile
  if (st != 0) {
    Report(st, 14);
    return 0;
  }
  return 1;
}

NxRecord* GetWarnMDbio() {
  if (!KyWarnMCreateFile()) return nullptr;
  NxRecord* rec = NxRecordCreate(sizeof(TagWarnM), 2 * kWarnMKeySize);
  if (!rec) return nullptr;
  std::string path = WarnMPath();
  int16_t st = NxRecordOpen(rec, nx::kModeAccelerated, path.c_str());
  if (st != 0) {
    NxRecordFree(rec);
    Report(st, -100);
    return nullptr;
  }
  return rec;
}

int GetWarnMRecord(const char* key1, const char* key2, NxRecord* rec, int keyNumber) {
  if (!rec) return 3;
  auto* r = static_cast<TagWarnM*>(NxRecordData(rec));
  // A buffer that already holds the pair is taken without a read. An empty key1 means no record is
  // held, so a caller who needs the state on file clears key1 first.
  if (r->key1[0] && SameKey(r->key1, key1) && SameKey(r->key2, key2)) return 0;
  auto* key = static_cast<char*>(NxRecordKey(rec));
  PutKey(key, key1);
  PutKey(key + kWarnMKeySize, key2);
  int16_t st = NxRecordRead(rec, nx::kOpGetEqual, static_cast<int16_t>(keyNumber));
  if (st == 0) return 0;
  if (st == 4) {
    // Clearing the keys also keeps the shortcut above from matching an earlier record on the next
    // call.
    std::memset(r->key1, 0, kWarnMKeySize);
    std::memset(r->key2, 0, kWarnMKeySize);
    return 0;
  }
  Report(st, nx::kOpGetEqual);
  return st;
}

int InsertWarnMRecord(const char* key1, const char* key2, const char* text, NxRecord* rec, int keyNumber) {
  NxRecord* own = nullptr;
  if (!rec) {
    // own is set only when the log is opened here, so an object passed in stays open for its
    // caller.
    own = rec = GetWarnMDbio();
    if (!rec) return 0;
  }
  int result = 0;
  {
    // Look-up and insert in one transaction: two programs recording the same
    // pair at once leave one record.
    TxnScope txn;
    if (txn.Begin() == 0) {
      auto* r = static_cast<TagWarnM*>(NxRecordData(rec));
      // A cached record could be stale by now: read afresh inside the transaction.
      std::memset(r->key1, 0, kWarnMKeySize);
      if (GetWarnMRecord(key1, key2, rec, keyNumber) == 0) {
        if (r->key1[0]) {
          result = 1;
        } else {
          // Built aside because the object's buffer may still hold fields of an earlier record,
          // and because PairCount needs the pair after the insert.
          TagWarnM fresh{};
          PutKey(fresh.key1, key1);
          PutKey(fresh.key2, key2);
          char host[256] = {};
          // The last byte stays zero, so the name ends in a NUL even when it fills the buffer.
          gethostname(host, sizeof host - 1);
          PkTextCopy(fresh.computer, sizeof fresh.computer, host);
          PkTextCopy(fresh.station, sizeof fresh.station, SharedStateGet()->stationId);
          GetDateTimeStamp(nullptr, 0, fresh.stamp);
          if (text) std::memcpy(fresh.text, text, strnlen(text, kWarnMTextSize));
          std::memcpy(r, &fresh, sizeof fresh);
          int16_t st = NxRecordInsert(rec);
          if (st != 0) {
            Report(st, nx::kOpInsert);
          } else if (PairCount(rec, fresh, keyNumber) > 1) {
            // Another program recorded the pair between our look-up and the
            // insert, which holds the file now: keep its record.
            txn.Abort();
            result = 1;
          } else if (txn.Commit() == 0) {
            result = 1;
          }
        }
      }
    }
  }
  // The block above has ended, so the transaction object is gone before the log is closed.
  if (own) {
    NxRecordClose(own);
    NxRecordFree(own);
  }
  return result;
}
