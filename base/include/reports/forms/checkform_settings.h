// Which check a bank account prints: the company's way (normal, OCR or a
// custom form, in "0TransInfo" and "0Format") unless the account map
// (ZORAMAP) holds an entry of the account's own.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/acctmap_record.h"

// The account map file and its current record.
class ZORBASE_API AcctMapFile {
 public:
  AcctMapFile();
  ~AcctMapFile();
  AcctMapFile(const AcctMapFile&) = delete;
  AcctMapFile& operator=(const AcctMapFile&) = delete;

  void BuildPath();
  // True when the file is there or was made; a failure is shown.
  bool CreateIfMissing();
  bool Open();
  void Close();
  // Get-equal on the account; handle -1 (any with bit 0x8000) uses the
  // file's own, opened for the read when it was not open. True on 0.
  bool ReadByAccount(const char* account, int16_t handle = -1);
  const char* FileName() const { return fileName_; }
  int16_t Handle() const { return handle_; }
  bool IsOpen() const { return open_; }
  const char* Path() const { return path_; }

  TagAcctMap record{};
  int16_t status = 0;  // of the last read

 private:
  char path_[260] = {};
  const char* fileName_ = "ZORAMAP.DB";
  int16_t handle_ = -1;
  bool open_ = false;
};

namespace ns_BASECHKFORM {

class ZORBASE_API CBaseChkForm {
 public:
  enum Kind : uint8_t { kNormal = 0, kCustom = 1, kOcr = 2 };
  static const char* const m_scDefChkName;  // "DEFCHECK"

  CBaseChkForm();
  ~CBaseChkForm();
  CBaseChkForm(const CBaseChkForm&) = delete;
  CBaseChkForm& operator=(const CBaseChkForm&) = delete;

  void InitStruct();
  bool Open();  // ZORGNRL, shown when it fails
  void Close();
  bool UpdateType();  // the company's way from "0TransInfo"
  bool AcctSettingsExist();
  bool IsCustom();
  bool IsNormal();
  bool IsOCR();
  bool IsComments();
  void SetAccount(const char* account);
  const char* Account() const { return account_; }
  bool Verify(bool) { return true; }
  void SetCheckForm(const char* name);
  // The form name, or "" when it cannot be read.
  const char* CheckFormat();
  bool ReadCheckFormat();

 private:
  // Answers from the account's entry, else from the company's settings.
  bool Answer(Kind kind, bool comments);

  int16_t gnrl_ = -1;
  int32_t openStatus_ = 0;
  uint8_t kind_ = kNormal;
  char checkForm_[260] = {};
  char account_[11] = {};
  uint8_t found_ = 0;
  uint8_t comments_ = 0;
  uint8_t open_ = 0;
};

}  // namespace ns_BASECHKFORM
