// Helpers the selection and the check writing share; not exported.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/paramstring.h"
#include "posting/cash/autopay.h"
#include "posting/documents/autopo_internal.h"

// The settings text of the command: selectby, throughdate, rankby, rankbeg,
// rankend and preselect, written exactly so; other keys are passed over.
class AutoPayParams : public ParamString {
 public:
  AutoPayParams(char* buffer, int size, AutoPaySession* session);
  ~AutoPayParams() override;
  bool Handle(const char* key, const char* value) override;

 private:
  AutoPaySession* session_;
};

namespace autopay {

using CheckMap = std::map<std::string, std::string>;
using LineList = std::vector<AutoPayLine>;

// The objects the fixed layouts name by 32-bit handles. 0 is never a handle;
// a handle not (or no longer) in the registry finds nothing.
int32_t CheckMapCreate();
CheckMap* CheckMapOf(int32_t handle);
void CheckMapFree(int32_t handle);
int32_t LineListCreate();
LineList* LineListOf(int32_t handle);
void LineListFree(int32_t handle);

// The text and work-file helpers the purchase-order engine has already.
using autopo::CodeEqual;
using autopo::CopyText;
using autopo::ReportWork;
// The payment's key in the check-number map.
std::string PaymentKey(const AutoPayPayment& payment);

}  // namespace autopay
