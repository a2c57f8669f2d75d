// The substitute time-billing link libraries: KYCTLINK.so (the link side) and
// CTDBAP32.so (the time-billing database side), both from this folder. Besides
// the entries of inc/chrolink.h each offers these controls of its recording
// mode, in which every entry records its call and answers what a test set in
// place of doing its work.
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Recording on (non-zero) or off; turning it either way forgets the calls
// and the answers set.
void TimelinkRecord(int32_t on);
// Adds an answer of an entry while recording: its calls take the answers in
// the order set, the last repeating (0 when none is set). A reference is
// answered as its address.
void TimelinkAnswerSet(const char* entry, int64_t answer);
// The calls recorded, oldest first: the entry's name and its arguments, each
// widened to 64 bits (a reference as its address). Null past the last.
int32_t TimelinkCallCount(void);
const char* TimelinkCallName(int32_t call);
int32_t TimelinkCallArgs(int32_t call, int64_t* args, int32_t max);

#ifdef __cplusplus
}

#include <type_traits>

// An argument or an answer as the recording keeps it: a reference as its
// address, an integer widened with its sign.
template <class T>
inline int64_t TimelinkWiden(T v) {
  if constexpr (std::is_pointer_v<T>)
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(v));
  else
    return static_cast<int64_t>(v);
}
#endif
