// The document form printer: one purchasing or billing document laid out on
// its form file. The form's lines before its first line code are the header
// part, the lines from the first to the last line code the detail area, the
// lines after it the footer part. Each document line prints through the
// detail template (the first T lines of the detail area); a full area prints
// the footer without its totals and the document goes on on a new page.
//
// Calling order: FormPrintOpen; FormPrintStart (formjob.h) on the report;
// the print state cleared and filled (company record, terms handle, line
// file number, template lines, pass); FormLayoutScan; FormTemplateLoad;
// FormDocPrint for each copy of each document; FormExtPrintEnd and
// ReportEnd; FormPrintClose. The printer changes no record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/export.h"
#include "records/companypref_record.h"
#include "records/doc_record.h"
#include "records/serial_record.h"
#include "records/transinfopref_record.h"
#include "records/variable_record.h"

struct TagRepInfo;

inline constexpr int kFormPrintLineWidth = 140;    // longest form line read
inline constexpr int kFormPrintReadBuffer = 4096;
inline constexpr int kFormTemplateWidth = 256;     // a template entry's room
inline constexpr int kFormPrintNoLines = 9;        // also: no more document lines
inline constexpr int kFormPrintCancelled = 27;
inline constexpr int kFormSerialLineRoom = 40;     // a serial-number line's text
inline constexpr char kFormSerialPrefix[] = "S/N:";
// A detail template taller than the form's detail area: nothing would ever fit.
inline constexpr int kMsgFormTemplateTooTall = 2861;

// One print run's state, cleared by the caller, who fills the company record
// (its address compacted), the terms handle, the line file and the template
// lines, and sets the pass.
struct FormPrintState {
  bool cityLineUsed = false;
  bool countryUsed = false;
  bool contactUsed = false;
  bool itemPrinted = false;   // once on, on for the rest of the run
  bool suppressLine = false;
  bool suppressLineFeed = false;
  int16_t quantityFlag = 0;
  int16_t termsHandle = 0;
  int32_t printPass = 0;       // 0 the whole form, 1 its first part, 2 the rest
  int32_t lineFileNumber = 0;  // for the printer's error reports
  int32_t templateLines = 1;
  int32_t skipCount = 0;
  int32_t lineStatus = 0;      // 0 a line is current, 9 none left, else a read error
  int32_t formWrapped = 0;
  int32_t abortStatus = 0;
  int32_t firstGroup = 0;
  int32_t firstDetailLine = -1;
  int32_t lastDetailLine = -1;
  int32_t formLineCount = -1;  // lines of the form + 1
  CompanyRec company{};
};

// The handles a copy reads: the document's lines, ZORPROD and ZORSNDT (its
// default key the link number).
struct FormDocFiles {
  int16_t lines = 0;
  int16_t products = 0;
  int16_t serialMoves = 0;
};

// The detail template: entries 0 to T-1 the template lines, entry T the
// merged description line (a code, description or message line on one row).
// Sized from the template lines, however many.
struct FormTemplate {
  std::vector<std::string> entries;
  int Lines() const { return entries.empty() ? 0 : int(entries.size()) - 1; }
  const std::string& Merged() const { return entries.back(); }
};

// The serial numbers of the line just printed, walked into description lines.
struct SerialPrintState {
  int32_t readStatus = 0;
  int16_t phase = 0;           // 0 none, 12 waiting for the saved line, 6 walking
  int16_t handle = 0;          // ZORSNDT
  int32_t count = 0;           // serial numbers placed in the line being built
  char key[255] = {};
  char prefix[5] = "S/N:";
  TagBiPoDetail* line = nullptr;  // the printer's line buffer
  TagBiPoDetail saved{};          // the line whose serial numbers print
  SerialNumMove move{};
};
inline constexpr int16_t kSerialPhaseNone = 0;
inline constexpr int16_t kSerialPhaseWalking = 6;
inline constexpr int16_t kSerialPhaseWaiting = 12;

// The open form: its reader, the dictionary held, the template.
struct FormFileBlock {
  int reader = -1;
  bool dictionary = false;
  std::string name;           // the form's file name, for messages
  FormTemplate tmpl;
};

// Opens the form (lines of at most lineLength, a read buffer of bufferSize)
// and loads the dictionary groups 1, 2, 5, 6, 7 and 8 without the new-page
// code. False after its message with nothing held open: 282 a missing form,
// 285 another open failure, 1 no room for the dictionary.
ZORBASE_API bool FormPrintOpen(int lineLength, int bufferSize, const char* path, FormFileBlock* form);
// Finds the detail area and the address codes the form uses, reading from
// the first line. False when a line could not be read (not at the end).
ZORBASE_API bool FormLayoutScan(FormPrintState* state, FormFileBlock* form);
// Loads the state's template lines from the first detail line and builds
// the merged description line. False when a line could not be read.
ZORBASE_API bool FormTemplateLoad(int width, FormPrintState* state, FormFileBlock* form);
// Prints one copy of one document of form type formType (0 packing list, 1
// purchase order ... 18 quote; the type's right is checked first). 0 done,
// 9 the document has no line, 27 cancelled, refused or stopped, else the
// status of a failed first line read.
ZORBASE_API int FormDocPrint(int formType, const FormDocFiles& files, const TransInfoEntry& entry,
                             const TagBiPoHeader& header, FormFileBlock* form, FormPrintState* state,
                             TagRepInfo* report);
// The "0Company" record into the state, its address compacted for printing.
// The read's status (reported).
ZORBASE_API int FormPrintCompanyRead(int16_t gnrlHandle, FormPrintState* state);
// Ends the form job: printer output finished unless the caller keeps the
// printer, the outside and laser forms ended, the report ended. False when
// the report could not be put out (the engine has said why).
ZORBASE_API bool FormPrintJobEnd(TagRepInfo* report, const char* formFile, bool keepPrinter);
// Ends a job that printed nothing: no page is shown, printed or written.
ZORBASE_API void FormPrintJobDrop(TagRepInfo* report, const char* formFile);
// Frees the dictionary and the template and closes the form. True.
ZORBASE_API bool FormPrintClose(FormFileBlock* form);

// ---- Parts of the printer, for its callers and tests --------------------------------
// The writer's alignment of a code: 'C' centred, 'R' right, 'N' right for
// numbers (types 9, 10, 11) and left otherwise, others left.
int FormJustifyCode(const TagColumnVar& entry);
// A wide value ended at column from: blanks from there up to the next '{'
// (kept) or through the first '}' met, so the field it covers is dropped.
void FormWideFieldBlank(char* line, int from);
// The next description line of the waiting serial numbers into the line
// buffer: "S/N:" and the numbers joined by ',', below 40 characters. The
// count placed (0: none left; the phase is then back to 0).
int FormSerialLineBuild(SerialPrintState* serial);
// A product line without a vendor product code takes the product's first;
// quantities format by the sell fraction on sales forms (0, 4, 5, 18) and by
// the buy fraction on the others.
void FormDocLinePrepare(int formType, int16_t productHandle, TagBiPoDetail* line);
// The document's next line to print (operation 9 for the first, 6 after):
// waiting serial lines first, hidden lines passed over; 'O' documents print
// lines of any letter but 'R'. 0 a line, 9 no more, else the read's status
// (reported). Sets state->lineStatus.
int FormDocLineNext(int operation, int16_t lineHandle, const TagBiPoHeader& header, char* key,
                    FormPrintState* state, SerialPrintState* serial);
