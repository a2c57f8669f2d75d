// The work file of one customer's earlier purchases, made for one re-order
// from the history: a private folder of its own under the system's temporary
// folder, removed with the file when the work file goes.
#pragma once
#include <cstdint>
#include <string>

#include "docs/doc_session.h"
#include "records/doc_record.h"

class ReorderHistoryFile {
 public:
  ReorderHistoryFile() = default;
  ~ReorderHistoryFile();
  ReorderHistoryFile(const ReorderHistoryFile&) = delete;
  ReorderHistoryFile& operator=(const ReorderHistoryFile&) = delete;

  // Makes the folder and the file and opens it. 0; -1 no folder could be
  // made (nothing shown); else the record manager's status (shown with the
  // file's path), nothing left behind.
  int Make();
  int16_t handle() const { return handle_; }
  const std::string& folder() const { return folder_; }

 private:
  void Remove();
  std::string folder_;
  std::string path_;
  int16_t handle_ = 0;
};

// Every line of kind product, service or billing code of the document's
// customer's invoices other than the document itself and deleted ones, into
// the work file. Reading stops at the first failure other than the end; the
// header and detail files get their key paths and positions back (a failure
// to read them again is reported). The number of lines written.
int DocReorderHistoryFill(DocSession& s, int16_t work);
