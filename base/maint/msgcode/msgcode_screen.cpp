#include "maint/msgcode/msgcode_screen.h"

#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "lookups/flymaster.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/msgcode_record.h"

namespace {

constexpr ENTITY_TYPE kEntityMessages = 11;
constexpr int kChoiceYes = 1, kChoiceNo = 2;
constexpr char kYesNo[] = "\x01Yes,No";

MaintFrame::Settings MsgCodeSettings() {
  MaintFrame::Settings s;
  s.file = kMessageCodeFile;
  s.recordLength = sizeof(MessageCodeRec);
  s.codeLength = sizeof(MessageCodeRec::code);
  s.padCode = true;
  s.menuCommand = kEditMessagesCommand;
  s.commandRightWithCaller = true;
  s.deleteQuestion = kMsgMsgCodeDeleteQuestion;
  s.emptyCodeMessage = kMsgMsgCodeMissing;
  s.entity = kEntityMessages;
  s.top = 3;
  s.left = 12;
  s.bottom = 10;
  s.right = 68;
  s.resource = "RSEditMsgCode";
  s.fieldDefinition = kMsgCodeFieldDefinition;
  s.fieldRoom = 12;
  return s;
}

std::string Text(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Another message than `code` carries the default mark. Read on a handle of
// its own, so the screen's position stays on its record.
bool OtherDefault(const char* code) {
  FileHandle file;
  if (file.Open(kMessageCodeFile, nx::kModeNormal, OpenReport::kAll) != 0) return false;
  NxSetDefaults(file.get(), kMsgCodeKeyDefault, -1);
  char key[nx::kMaxKeyLength] = {'Y'};
  MessageCodeRec rec{};
  for (int16_t st = NxRead(nx::kOpGetEqual, file.get(), key, &rec, sizeof rec); st == nx::kOk && rec.defaultFlag == 'Y';
       st = NxRead(nx::kOpGetNext, file.get(), key, &rec, sizeof rec)) {
    if (std::memcmp(rec.code, code, sizeof rec.code) != 0) return true;
  }
  return false;
}

}  // namespace

MsgCodeScreen::MsgCodeScreen() : MaintFrame(MsgCodeSettings()) {}

void MsgCodeScreen::Defaults(uint8_t* record) {
  MaintFrame::Defaults(record);
  reinterpret_cast<MessageCodeRec*>(record)->defaultFlag = 'N';
}

void MsgCodeScreen::SetRoutines(std::vector<FieldTableEntry>& fields) {
  for (FieldTableEntry& f : fields)
    if (f.number == kMsgCodeFieldDefault) f.choices = kYesNo;
}

void MsgCodeScreen::MoreKeys() { PkKeyUnbind(&form.keys, kPkKeyF8); }

void MsgCodeScreen::Show() {
  const MessageCodeRec& m = Message();
  FieldTableEntry* f = Fields();
  PkFieldSet(f, kMsgCodeFieldCode, Text(m.code, sizeof m.code).c_str());
  for (int i = 0; i < 3; ++i) PkFieldSet(f, 2 + i, Text(m.lines[i], sizeof m.lines[i]).c_str());
  PkChoiceSet(f, kMsgCodeFieldDefault, m.defaultFlag == 'Y' ? kChoiceYes : kChoiceNo);
  PkFieldRedisplay(f, 0);
}

bool MsgCodeScreen::PickList(const char* text) {
  return FlyMessages(text, 0, FileHandle(), Record(), 5, 6, 13, 67, nullptr);
}

int32_t MsgCodeScreen::Collect() {
  FieldTableEntry* f = Fields();
  MessageCodeRec& m = Message();
  const char before = m.defaultFlag;
  std::memset(m.code, 0, sizeof m.code);
  PkTextPadCopy(m.code, PkFieldText(f, kMsgCodeFieldCode).c_str(), sizeof m.code - 1);
  for (int i = 0; i < 3; ++i) {
    std::memset(m.lines[i], 0, sizeof m.lines[i]);
    PkTextCopy(m.lines[i], sizeof m.lines[i], PkFieldText(f, 2 + i).c_str());
  }
  m.defaultFlag = PkChoiceGet(f, kMsgCodeFieldDefault) == kChoiceYes ? 'Y' : 'N';
  if (m.defaultFlag == 'Y' && before != 'Y' && OtherDefault(m.code)) {
    m.defaultFlag = 'N';
    PkChoiceSet(f, kMsgCodeFieldDefault, kChoiceNo);
    PkFieldRedisplay(f, 0);
    MsgShow(kMsgMsgCodeDefaultExists, 1);
    PkFieldCursor(f, kMsgCodeFieldDefault);
    return kPkCursorPlaced;
  }
  return 0;
}

int32_t EditMsgCode(TagLookUp* caller) {
  MsgCodeScreen screen;
  return screen.Run(caller);
}
