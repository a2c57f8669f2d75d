// The message-code screen (ZORMSGS, data file 35): a coded text of three
// lines that customers, vendors and documents refer to; at most one message
// is the default.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "findery/findery.h"
#include "maint/maintframe.h"
#include "records/msgcode_record.h"

inline constexpr int kMsgCodeFieldCode = 1;
inline constexpr int kMsgCodeFieldDefault = 5;
inline constexpr int kMsgMsgCodeMissing = 45;
inline constexpr int kMsgMsgCodeDefaultExists = 603;
inline constexpr int kMsgMsgCodeDeleteQuestion = 1113;
inline constexpr int kEditMessagesCommand = 131;

// The screen's fields and the record members they show.
const FieldBindings& MsgCodeFieldTable();

class MsgCodeScreen : public MaintFrame {
 public:
  MsgCodeScreen();

  MessageCodeRec& Message() { return *reinterpret_cast<MessageCodeRec*>(Record()); }

  void Defaults(uint8_t* record) override;
  int32_t Collect() override;
  bool PickList(const char* text) override;
  void MoreKeys() override;
};

// With a caller's block the final key cell (0x4400, 0x4000 or 0), else 0.
ZORBASE_API int32_t EditMsgCode(TagLookUp* caller);
