// One source for both substitute libraries: TIMELINK_SIDE picks which
// library's entries this build defines (CHROLINK_LINK or CHROLINK_DATABASE).
#define CHROLINK_SUPPLIER
#include <chrolink.h>

#include "timelink.h"

#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "timelink_work.h"

#define TIMELINK_EXPORT __attribute__((visibility("default")))

namespace {

struct Call {
  std::string name;
  std::vector<int64_t> args;
};

// While this is set the entries only log their call and give a test's answer; no entry does its
// work.
bool g_recording = false;
std::vector<Call> g_calls;
std::map<std::string, std::vector<int64_t>> g_answers;
// How many times each entry has been asked since its answers were last cleared, which picks the
// next answer.
std::map<std::string, size_t> g_asked;

template <class R>
R Narrow(int64_t v) {
  if constexpr (std::is_pointer_v<R>)
    return reinterpret_cast<R>(static_cast<intptr_t>(v));
  else
    return static_cast<R>(v);
}

const auto Pack = [](auto... v) { return std::vector<int64_t>{TimelinkWiden(v)...}; };

// With answers 5 and 7 set for an entry, its first call gets 5, its second 7 and each later one 7
// again.
int64_t Recorded(const char* name, std::vector<int64_t> args) {
  g_calls.push_back({name, std::move(args)});
  auto it = g_answers.find(name);
  if (it == g_answers.end()) return 0;
  size_t& n = g_asked[name];
  // The list cannot be empty here: an entry gets one only when an answer is pushed into it, so
  // size() - 1 does not wrap.
  const int64_t answer = it->second[n < it->second.size() ? n : it->second.size() - 1];
  ++n;
  return answer;
}

}  // namespace

#if TIMELINK_SIDE == CHROLINK_LINK
#define TIMELINK_ON_CHROLINK_LINK(...) __VA_ARGS__
#define TIMELINK_ON_CHROLINK_DATABASE(...)
#else
#define TIMELINK_ON_CHROLINK_LINK(...)
#define TIMELINK_ON_CHROLINK_DATABASE(...) __VA_ARGS__
#endif

// The args come with their own parentheses, so "Pack args" reads as a call. The qualified
// timelink::name reaches the working function instead of this entry of the same name.
#define DEFINE_F(no, R, name, lib, params, args, unbound)                             \
  TIMELINK_ON_##lib(extern "C" TIMELINK_EXPORT R name params {                        \
    if (g_recording) return Narrow<R>(Recorded(#name, Pack args));                    \
    return timelink::name args;                                                       \
  })
#define DEFINE_P(no, name, lib, params, args)                \
  TIMELINK_ON_##lib(extern "C" TIMELINK_EXPORT void name params { \
    if (g_recording) {                                        \
      Recorded(#name, Pack args);                             \
      return;                                                 \
    }                                                         \
    timelink::name args;                                      \
  })
CHROLINK_ENTRIES(DEFINE_F, DEFINE_P)

extern "C" {

TIMELINK_EXPORT void TimelinkRecord(int32_t on) {
  g_recording = on != 0;
  g_calls.clear();
  g_answers.clear();
  g_asked.clear();
}

// Set answers after TimelinkRecord, which would clear them.
TIMELINK_EXPORT void TimelinkAnswerSet(const char* entry, int64_t answer) {
  if (entry) g_answers[entry].push_back(answer);
}

TIMELINK_EXPORT int32_t TimelinkCallCount(void) { return static_cast<int32_t>(g_calls.size()); }

// The text belongs to the recording: copy it before another entry is recorded or TimelinkRecord is
// called.
TIMELINK_EXPORT const char* TimelinkCallName(int32_t call) {
  return call >= 0 && call < TimelinkCallCount() ? g_calls[call].name.c_str() : nullptr;
}

// Answers the full count even when max is smaller, so a null args asks for the count alone; -1
// means no such call.
TIMELINK_EXPORT int32_t TimelinkCallArgs(int32_t call, int64_t* args, int32_t max) {
  if (call < 0 || call >= TimelinkCallCount()) return -1;
  const auto& a = g_calls[call].args;
  const int32_t n = static_cast<int32_t>(a.size());
  for (int32_t i = 0; i < n && i < max && args; ++i) args[i] = a[i];
  return n;
}

}  // extern "C"
