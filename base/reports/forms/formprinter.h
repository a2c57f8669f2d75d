// The form printer engine behind the custom checks and receipts: FormPrinter
// reads a form file, divides its lines into sections and drives the printing
// of one copy; CheckFormPrinter gives the values of the check's field codes
// from a cash transaction and its lines.
//
// Every section starts at its own form line on the page. A stub (detail
// section) lists one cash line on each of its lines; when it is full with
// lines left, the rest of the form prints, the page ends and the next check
// starts again at the first section, the stub going on with the next line.
#pragma once
#include <cstdint>
#include <string>

#include "core/filesets.h"
#include "records/cash_record.h"
#include "records/companypref_record.h"
#include "records/variable_record.h"
#include "reports/forms/formdict.h"

struct TagRepInfo;

inline constexpr int kFormSectionsMax = 12;   // a form has at most 11: the last entry ends the table
inline constexpr int kFormAbandoned = 27;     // the copy was given up (a key, a read failure)
inline constexpr int kFormWrapped = 9;        // the reader ran past the form's end and started again
inline constexpr int kFormNoMoreLines = 9;    // no cash line is loaded
inline constexpr int kCheckFormLineWidth = 140;
inline constexpr int kCheckFormBufferSize = 4096;

enum FormSectionKind : uint8_t {
  kSectionNone = 0,
  kSectionHeader = 1,
  kSectionDetail = 2,
  kSectionExtra = 3,
  kSectionTrailer = 4,
};

struct FormSection {
  int32_t first = -1;  // form lines, counted from 0
  int32_t last = -1;
  int32_t count = -1;
  uint8_t used = 0;
  uint8_t kind = kSectionNone;
};

class FormPrinter {
 public:
  FormPrinter(int lineWidth, int bufferSize);
  virtual ~FormPrinter();
  FormPrinter(const FormPrinter&) = delete;
  FormPrinter& operator=(const FormPrinter&) = delete;

  // One text field on the report's current line, no line feed. 0.
  virtual int WriteField(const char* text, int column, int alignment, int type);
  // The form once for the loaded record: 0, or kFormAbandoned.
  virtual int PrintCopy();
  virtual void ClearRecord() = 0;
  virtual bool AcceptRecord() = 0;
  virtual bool LoadDictionary() = 0;
  // Resets the sections and counters. True.
  virtual bool ParseForm();
  virtual int PrintDetailSection() = 0;
  virtual int PrintHeaderSection() = 0;
  virtual int PrintExtraSection() = 0;
  virtual int PrintTrailerSection() = 0;

  void SetPath(const std::string& path) { path_ = path; }
  void SetReport(TagRepInfo* report) { report_ = report; }
  // The "0Company" record for the company codes; zeroed when unreadable.
  void ReadCompany();
  // Opens the form file and the dictionary table; a failure shown.
  bool OpenForm();
  // Reads as many lines as lines-to-advance says, starting the form again
  // at its end. The result (kFormAbandoned after a read failure).
  int SkipLines();

  int Sections() const { return sectionIndex_; }
  const FormSection& Section(int i) const { return sections_[i]; }
  int TotalLines() const { return totalLines_; }

 protected:
  // The next form line into line_: the reader's status.
  int ReadLine();
  // The form from its start, so that the next read is line `index`. False
  // (result abandoned) when the form cannot be read.
  bool SeekLine(int index);
  void CloseForm();
  // The report moved down to the form line (never up).
  void AdvanceTo(int line);
  // One form line done: a text file feeds it, other outputs count it.
  void CountLine();
  const FormSection& Current() const { return sections_[currentSection_]; }

  std::string path_;
  int lineWidth_;
  int bufferSize_;
  FormSection sections_[kFormSectionsMax];
  int sectionIndex_ = 0;
  int currentSection_ = 0;
  bool formOpen_ = false;
  int reader_ = -1;
  int readerStatus_ = 0;
  int lineLength_ = 0;
  char line_[kFormLineMax + 1] = {};
  CompanyRec company_{};
  int wrapped_ = 0;
  int result_ = 0;
  int detailStatus_ = kFormNoMoreLines;
  int endsWithNewPage_ = 0;
  int totalLines_ = -1;
  int linesToAdvance_ = 1;
  TagRepInfo* report_ = nullptr;
  // The cash lines a page starts with (counted from 0), and where the next
  // page starts when a stub ran full with lines left (-1: none left).
  int pageFirstLine_ = 0;
  int nextPageLine_ = -1;
};

class CheckFormPrinter : public FormPrinter {
 public:
  CheckFormPrinter();
  ~CheckFormPrinter() override;

  void ClearRecord() override;
  bool AcceptRecord() override { return true; }
  bool LoadDictionary() override;
  bool ParseForm() override;
  int PrintDetailSection() override;
  int PrintHeaderSection() override;
  int PrintExtraSection() override { return 0; }
  int PrintTrailerSection() override;

  // Opens the cash headers and lines, accounts, customers and vendors; a
  // failure reported. True when open.
  bool OpenFiles();
  void CloseFiles();
  void SetHeader(const TagCashHeader& header) { header_ = header; }
  // Reads a cash line of the header (get-greater-or-equal or get-next): 0,
  // kFormNoMoreLines at the end of the header's lines, else the status
  // (reported).
  int ReadDetail(int operation);
  // The template once for the loaded cash line. The result.
  int PrintDetailLine(const std::string& line);
  // Writes the values of the codes of the line and blanks the codes in it.
  // False when a code error was shown.
  bool FillLine(char* line);
  // The value of a code of group 13 or 14 in out (kFormValueSize bytes),
  // for room columns.
  void FieldValue(char* out, int room, const TagColumnVar& entry);
  // Cuts text at its last blank at or before position; the rest after that
  // blank into second. Text no longer than position stays whole.
  static void SplitWords(char* text, std::string* second, int position);

  const std::string& WordsSecondLine() const { return wordsSecond_; }

 private:
  int PrintTextSection(bool keyBeforeRead);
  bool Abandoned();
  void Words(char* out, int room, bool spanish);
  void AccountDescription(char* out);
  void FinishValue(char* out, int room, const TagColumnVar& entry);

  char currency_[32] = {};
  uint8_t currencySet_ = 0;
  std::string wordsSecond_;
  TagCashHeader header_{};
  TagCashDetail cashLine_{};
  FileSet files_;
};
