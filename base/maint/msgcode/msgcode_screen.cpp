/*
 * Edits message codes: a code, three lines of text and a mark for the default message. MaintFrame
 * runs the screen from the settings and field table built here, and the screen's methods add its
 * own rules. Collect moves the typed values to the record and refuses to set the default mark
 * while another message is found to have it.
 */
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
// No is the second choice of kYesNo, counted from 1.
constexpr int kChoiceNo = 2;
constexpr char kYesNo[] = "\x01Yes,No";

FieldMember Line(int line) {
  return {uint16_t(offsetof(MessageCodeRec, lines) + line * sizeof(MessageCodeRec::lines[0])),
          uint16_t(sizeof(MessageCodeRec::lines[0]))};
}

// The message code, its three lines and the default mark.
FieldBindings MsgCodeBindings() {
  using K = FieldKind;
  FieldBindings t = {FieldBind(kMsgCodeFieldCode, K::kCode, FIELD_AT(MessageCodeRec, code), "%-5sC", 1, 128).Dict(1)};
  for (int i = 0; i < 3; ++i)
    t.push_back(FieldBind(2 + i, K::kText, Line(i), "%-40s", 1, 144).Dict(i == 0 ? 3 : 0));
  t.push_back(FieldBind(kMsgCodeFieldDefault, K::kYesNo, FIELD_AT(MessageCodeRec, defaultFlag), "%-5sm", 1, 144)
                  .Choices(kYesNo)
                  .Dict(2));
  return t;
}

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
  // The settings hold a pointer, so the table must outlive them; MsgCodeFieldTable keeps it in a
  // static.
  s.bindings = &MsgCodeFieldTable();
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
  // Walks the records marked Y and passes over the screen's own. If A and B both carry the mark
  // and A is on the screen, A is skipped and B answers true.
  for (int16_t st = NxRead(nx::kOpGetEqual, file.get(), key, &rec, sizeof rec); st == nx::kOk && rec.defaultFlag == 'Y';
       st = NxRead(nx::kOpGetNext, file.get(), key, &rec, sizeof rec)) {
    // The full width of the code is compared, so the caller's code must be padded like the stored
    // one.
    if (std::memcmp(rec.code, code, sizeof rec.code) != 0) return true;
  }
  return false;
}

}  // namespace

const FieldBindings& MsgCodeFieldTable() {
  static const FieldBindings table = MsgCodeBindings();
  return table;
}

MsgCodeScreen::MsgCodeScreen() : MaintFrame(MsgCodeSettings()) {}

void MsgCodeScreen::Defaults(uint8_t* record) {
  MaintFrame::Defaults(record);
  reinterpret_cast<MessageCodeRec*>(record)->defaultFlag = 'N';
}

void MsgCodeScreen::MoreKeys() { PkKeyUnbind(&form.keys, kPkKeyF8); }

bool MsgCodeScreen::PickList(const char* text) {
  return FlyMessages(text, 0, FileHandle(), Record(), 5, 6, 13, 67, nullptr);
}

int32_t MsgCodeScreen::Collect() {
  FieldTableEntry* f = Fields();
  MessageCodeRec& m = Message();
  // Taken before the fields are collected, so the check runs just when the mark turns to Y; a
  // record that was the default already passes without it.
  const char before = m.defaultFlag;
  CollectFields(f, MsgCodeFieldTable(), &m);
  if (m.defaultFlag == 'Y' && before != 'Y' && OtherDefault(m.code)) {
    // The record and the field both go back to No, or the next collect would read Yes again.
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
