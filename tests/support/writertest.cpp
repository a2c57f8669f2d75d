#include "writertest.h"

#include <fstream>
#include <sstream>

#include "core/datafiles.h"
#include "panelkit/memory.h"
#include "panelkit/sheetfile.h"
#include "records/companypref_record.h"

namespace wt {

std::string Sent::Text() const {
  if (code == rp::kRpText) {
    auto t = As<rp::RpTextPacket>();
    // The characters follow the fixed part of the packet, so they start sizeof t bytes in and run
    // for textLength.
    return std::string(reinterpret_cast<const char*>(bytes.data()) + sizeof t, static_cast<size_t>(t.textLength));
  }
  if (code == rp::kRpPlainText) {
    auto t = As<rp::RpPlainTextPacket>();
    return std::string(reinterpret_cast<const char*>(bytes.data()) + sizeof t, static_cast<size_t>(t.textLength));
  }
  return {};
}

std::vector<int> Recorder::Codes() const {
  std::vector<int> codes;
  for (const Sent& s : sent) {
    // Commands and opens keep their code and queries are negated, so one list shows both in order:
    // command 5 then query 7 gives 5, -7. Ends and cancels are left out.
    if (s.op == rp::kRpOpCommand || s.op == rp::kRpOpOpen) codes.push_back(s.code);
    else if (s.op == rp::kRpOpQuery) codes.push_back(-s.code);
  }
  return codes;
}

std::vector<Sent> Recorder::Of(int16_t code, int32_t op) const {
  std::vector<Sent> out;
  for (const Sent& s : sent)
    if (s.code == code && s.op == op) out.push_back(s);
  return out;
}

Recorder& Rec() {
  static Recorder r;
  return r;
}

int32_t RecordingEngine(int32_t handle, int32_t op, void* packet) {
  Recorder& r = Rec();
  // The code stays -1 for a call that brings no packet.
  Sent s{handle, op, -1, {}};
  if (packet) {
    rp::RpHeader h;
    std::memcpy(&h, packet, sizeof h);
    s.code = h.code;
    const uint8_t* p = static_cast<const uint8_t*>(packet);
    // At least 4 bytes are copied, even when the header states a shorter length.
    s.bytes.assign(p, p + std::max<int>(h.length, 4));
  }
  // Logged before any check below, so refused calls and calls after the end are in the record too.
  r.sent.push_back(s);
  // A successful open also clears ended, which lets the same handle serve a new job after an end
  // or cancel.
  if (op == rp::kRpOpOpen) return r.refuseOpen ? -1 : (r.ended = false, r.handle);
  if (handle != r.handle || r.ended) return -1;
  if (op == rp::kRpOpEnd || op == rp::kRpOpCancel) {
    r.ended = true;
    return op == rp::kRpOpEnd ? rp::kRpEnded : rp::kRpEndCancelled;
  }
  if (r.refused.count(s.code)) return -1;
  if (op == rp::kRpOpCommand) {
    // The font is remembered from both a font select and a block begin, so a later font query
    // answers with whichever came last.
    if (s.code == rp::kRpFontSelect) r.font = static_cast<uint8_t*>(packet)[4];
    if (s.code == rp::kRpBlockBegin) r.font = static_cast<uint8_t>(s.As<rp::RpBlockBeginPacket>().font);
    return 0;
  }
  switch (s.code) {
    case rp::kRpState: {
      auto* st = static_cast<rp::RpStateRecord*>(packet);
      st->linesPerPage = r.linesPerPage;
      for (auto& v : st->lineValue) v = r.lineValue;
      return 0;
    }
    case rp::kRpFontSelect:
      static_cast<uint8_t*>(packet)[4] = r.font;
      return 0;
    case rp::kRpBlockHeight: {
      auto* b = static_cast<rp::RpBlockHeightPacket*>(packet);
      // One more than the line count, so a block of 3 lines answers 4 and a test can work out the
      // expected height.
      b->height = static_cast<int16_t>(b->lines + 1);
      return 0;
    }
    case rp::kRpLineHeight:
      static_cast<rp::RpLineHeightPacket*>(packet)->height = r.lineHeight;
      return 0;
    default:
      return -1;
  }
}

int16_t RecordingPrinter(char* out, int32_t size) {
  if (Rec().noPrinter) return 0;
  std::snprintf(out, static_cast<size_t>(size), "%s", "Test Printer");
  return 1;
}

int16_t RecordingSetupRead(rp::TagRepSetup* setup, const char*) {
  ReportSetupDefaults(setup);
  return 1;
}

rp::TagRepSetup DefaultSetup() {
  rp::TagRepSetup setup{};
  ReportSetupDefaults(&setup);
  std::snprintf(setup.printer, sizeof setup.printer, "%s", "Test Printer");
  return setup;
}

TagRepInfo Direct(uint8_t kind, bool wide) {
  TagRepInfo r;
  // Clears the whole record first, so what is not set below starts as zero bytes.
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  r.direct = 1;
  r.outputKind = kind;
  r.wide = wide;
  r.quiet = 1;
  ReportSetupPut(&r, DefaultSetup());
  return r;
}

int OpenHanded(TagRepInfo* report) {
  report->fileFormat = g_nextFormat;
  if (report->fileFormat >= kRepFormatSheetFirst) {
    void* block = PkMemGet(1, kPkSheetBlockSize);
    if (PkSheetFileCreate(block, g_nextSheetPath.c_str(), kPkSheetCsv) != 0) {
      // On failure the block is freed here; on success the report holds it through dataFileWriter.
      PkMemFree(block);
      return 0;
    }
    report->dataFileWriter = block;
    return 1;
  }
  if (g_nextHandle < 0) return 0;
  report->outputFile = g_nextHandle;
  // A handle is given out once: a second open without a new g_nextHandle returns 0.
  g_nextHandle = -1;
  return 1;
}

void WriterTest::SetUp() {
  CompanyFolder::SetUp();
  Create({kFileGnrl});
  PutCompany();
  output_.Install();
}

void WriterTest::TearDown() {
  output_.Restore();
  CompanyFolder::TearDown();
}

void RecordingOutput::Install() {
  // Drops the packets and the refusals set by an earlier test, since the Recorder is shared by the
  // whole process.
  Rec() = Recorder{};
  ReportEngineCalls calls;
  calls.engine = &RecordingEngine;
  calls.defaultPrinter = &RecordingPrinter;
  calls.setupRead = &RecordingSetupRead;
  // The previous calls are kept for Restore; a second Install before it would overwrite them with
  // the recording ones.
  previousEngine_ = ReportEngineCallsSet(calls);
  ReportOutputCalls output;
  output.fileOpen = &OpenHanded;
  previousOutput_ = ReportOutputCallsSet(output);
  g_nextHandle = -1;
  g_nextFormat = 0;
}

void RecordingOutput::Restore() {
  ReportEngineCallsSet(previousEngine_);
  ReportOutputCallsSet(previousOutput_);
}

void WriterTest::PutCompany(const char* name, const char* phone, const char* fax) {
  CompanyRec c{};
  std::memcpy(c.key, kPrefKeyCompany, sizeof c.key);
  std::snprintf(c.address.name, sizeof c.address.name, "%s", name);
  std::snprintf(c.address.addressLine1, sizeof c.address.addressLine1, "%s", "12 Harbour Road");
  std::snprintf(c.address.addressLine2, sizeof c.address.addressLine2, "%s", "Unit 4");
  std::snprintf(c.address.addressLine3, sizeof c.address.addressLine3, "%s", "Springfield");
  std::snprintf(c.address.phone, sizeof c.address.phone, "%s", phone);
  std::snprintf(c.address.fax, sizeof c.address.fax, "%s", fax);
  c.printLogo = 'N';
  PutPref(kPrefKeyCompany, &c, sizeof c);
}

void WriterTest::StartRecorded(TagRepInfo* report, uint8_t kind) {
  *report = Direct(kind);
  ASSERT_EQ(ReportOutputStart(report, "Recorded Report"), 1);
}

void WriterTest::StartOnHandle(TagRepInfo* report, uint8_t format, int handle) {
  *report = Direct(kRepTextFile);
  g_nextHandle = handle;
  g_nextFormat = format;
  ASSERT_EQ(ReportOutputStart(report, "File Report"), 1);
}

void WriterTest::StartOnSheet(TagRepInfo* report, uint8_t format, const std::string& path) {
  *report = Direct(kRepTextFile);
  g_nextFormat = format;
  g_nextSheetPath = path;
  ASSERT_EQ(ReportOutputStart(report, "Sheet Report"), 1);
}

void WriterTest::StartOnFile(TagRepInfo* report, uint8_t format, const std::string& path) {
  int handle = -1;
  // A failed ASSERT leaves only this helper, so the calling test goes on unless it checks
  // HasFatalFailure.
  ASSERT_EQ(PkFileCreate(path.c_str(), &handle), 0) << path;
  StartOnHandle(report, format, handle);
}

std::string WriterTest::Read(const std::string& path) const {
  // Binary mode keeps line ends as written. A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TextReportPath() { return std::string(SharedStateGet()->companyFolder) + "/report.txt"; }

int StartTextReport(TagRepInfo* report, void* title) {
  int handle = -1;
  // Returns 0 when the file cannot be created, before the report or the g_next values are touched;
  // otherwise the result is that of ReportOutputStart.
  if (PkFileCreate(TextReportPath().c_str(), &handle) != 0) return 0;
  *report = Direct(kRepTextFile, true);
  g_nextHandle = handle;
  g_nextFormat = kRepFormatText;
  return ReportOutputStart(report, static_cast<const char*>(title));
}

}  // namespace wt
