// The engine command layer as the writer drives it: the set-up sequence of a
// direct start, text, block, page and picture packets, and what a refusal
// does.
#include <filesystem>

#include "links/mailmerge.h"
#include "writertest.h"

using namespace wt;
using namespace rp;

namespace {

// Checks the packets that the report writer sends to the print engine, mostly against a recorder
// that stands in for the engine. A test starts a job with Direct and ReportOutputStart or with
// StartRecorded, often clears Rec().sent so that only later packets count, calls the writer and
// reads the packets back by code. Fields of Rec() such as refused, refuseOpen and linesPerPage are
// set beforehand and decide what the engine answers. A started job is closed with ReportEnd. One
// test puts the real engine in place, and the last one works on screen windows alone.
class EngineLayer : public WriterTest {};

// Lists the codes of a full set-up in the order they must go out, with one font packet for each of
// the kRpFonts fonts. The minus sign marks a query, as Codes() records it, so the closing state
// request differs from a command of the same code.
std::vector<int> SetupSequence() {
  std::vector<int> codes = {kRpOpenCode, kRpWidthFont, kRpTitle, kRpCode5, kRpPageLayout, kRpMargins, kRpCopies};
  for (int f = 0; f < kRpFonts; ++f) codes.push_back(kRpFont);
  codes.push_back(kRpDocumentBegin);
  codes.push_back(-kRpState);
  return codes;
}

// The smaller of the two lengths is taken so that a recording that stopped early gives a shorter
// list. The comparison then fails cleanly and does not read past the end.
std::vector<int> Prefix(const std::vector<int>& codes, size_t n) {
  return std::vector<int>(codes.begin(), codes.begin() + static_cast<long>(std::min(n, codes.size())));
}

TEST_F(EngineLayer, ADirectPreviewSendsTheSetUpSequenceAndTakesLinesPerPageFromTheEngine) {
  // Set before the start, so that finding 57 in the report afterwards shows that the engine was
  // asked.
  Rec().linesPerPage = 57;
  TagRepInfo r = Direct(kRepPreview);
  ASSERT_EQ(ReportOutputStart(&r, "Trial Balance"), 1);
  const std::vector<int> expected = SetupSequence();
  const std::vector<int> codes = Rec().Codes();
  // Only the beginning is compared because more packets follow the set-up, such as the choice of
  // the body font.
  EXPECT_EQ(Prefix(codes, expected.size()), expected);
  EXPECT_EQ(r.linesPerPage, 57);
  EXPECT_EQ(r.engineHandle, Rec().handle);
  EXPECT_EQ(SharedStateGet()->reportOutputKind, kRepPreview);

  const Sent& open = Rec().sent[0];
  EXPECT_EQ(open.op, kRpOpOpen);
  EXPECT_EQ(open.bytes.size(), 775u);
  auto o = open.As<RpOpenPacket>();
  EXPECT_EQ(o.h.length, 775);
  EXPECT_EQ(o.device, kRpDevicePreview);
  EXPECT_STREQ(o.printer, "Test Printer");
  EXPECT_STREQ(o.title, "Trial Balance");
  EXPECT_EQ(o.paperCode, kRpPaperLetter);
  EXPECT_EQ(Rec().Of(kRpWidthFont)[0].As<RpWidthFontPacket>().font, 16);
  auto title = Rec().Of(kRpTitle)[0].As<RpTitlePacket>();
  EXPECT_STREQ(title.product, "VANTREL REPORT");
  EXPECT_STREQ(title.maker, "VANTREL");
  EXPECT_EQ(title.values[0], 1);
  auto layout = Rec().Of(kRpPageLayout)[0].As<RpPageLayoutPacket>();
  EXPECT_EQ(layout.pitch, 10);
  EXPECT_EQ(layout.spacingMode, 2) << "no line spacing: spacing from the fonts";
  auto fonts = Rec().Of(kRpFont);
  ASSERT_EQ(fonts.size(), 23u);
  for (int f = 0; f < 23; ++f) {
    auto p = fonts[f].As<RpFontPacket>();
    // Fonts must go out in number order, so the packet at position f defines font f, from 0 to 22.
    EXPECT_EQ(p.font, f);
    EXPECT_STREQ(p.face, "DejaVu Sans Mono");
    EXPECT_EQ(p.fifteen, 15);
  }
  EXPECT_EQ(Rec().Of(kRpCopies)[0].As<RpCopiesPacket>().copies, 1);
  // The body font is selected once the job is set up.
  EXPECT_EQ(Rec().font, 16);
  ReportEnd(&r);
  EXPECT_EQ(Rec().sent.back().op, kRpOpEnd);
}

TEST_F(EngineLayer, AWideReportSetsPitch17AndBodyFont17) {
  TagRepInfo r = Direct(kRepPrinter, true);
  ASSERT_EQ(ReportOutputStart(&r, "Wide"), 1);
  // The two 17s are separate values: this one is the pitch, the next is the number of the body
  // font. A normal report pairs pitch 10 with font 16.
  EXPECT_EQ(Rec().Of(kRpPageLayout)[0].As<RpPageLayoutPacket>().pitch, 17);
  EXPECT_EQ(Rec().Of(kRpWidthFont)[0].As<RpWidthFontPacket>().font, 17);
  EXPECT_EQ(Rec().sent[0].As<RpOpenPacket>().device, kRpDevicePrinter);
  EXPECT_EQ(r.lineWidth, 136);
  ReportEnd(&r);
}

TEST_F(EngineLayer, ARefusedPageLayoutEndsTheSequenceThere) {
  Rec().refused = {kRpPageLayout};
  TagRepInfo r = Direct(kRepPreview);
  ASSERT_EQ(ReportOutputStart(&r, "Refused"), 1) << "the job goes on with the engine's own layout";
  const std::vector<int> codes = Rec().Codes();
  // The refused packet itself is still recorded. Margins, copies, fonts and document begin are
  // skipped, yet the state query goes out because the job stays open.
  const std::vector<int> expected = {kRpOpenCode, kRpWidthFont, kRpTitle, kRpCode5, kRpPageLayout, -kRpState};
  EXPECT_EQ(Prefix(codes, expected.size()), expected);
  EXPECT_EQ(Rec().Count(kRpMargins), 0u);
  EXPECT_EQ(Rec().Count(kRpFont), 0u);
  EXPECT_EQ(Rec().Count(kRpDocumentBegin), 0u);
  ReportEnd(&r);
}

TEST_F(EngineLayer, WithoutADefaultPrinterMessage1731AndNoStart) {
  Rec().noPrinter = true;
  ScreenRecorder screens;
  TagRepInfo r = Direct(kRepPreview);
  EXPECT_EQ(ReportOutputStart(&r, "No Printer"), 0);
  EXPECT_TRUE(screens.SawMessage(1731)) << screens.All();
  EXPECT_TRUE(Rec().sent.empty()) << "no job is opened";
  // With no run made there is nothing to end, so the test does not call ReportEnd.
  EXPECT_EQ(r.run, nullptr);
}

TEST_F(EngineLayer, ARefusedOpenLeavesTheReportUnstarted) {
  Rec().refuseOpen = true;
  TagRepInfo r = Direct(kRepPreview);
  EXPECT_EQ(ReportOutputStart(&r, "Refused"), 0);
  EXPECT_EQ(r.engineHandle, 0);
}

TEST_F(EngineLayer, WithoutACompanyRecordTheStartFails) {
  gnrlfile::Delete(kPrefKeyCompany);
  TagRepInfo r = Direct(kRepPreview);
  EXPECT_EQ(ReportOutputStart(&r, "No Company"), 0);
  // The company record is needed before the open packet, so the failed start leaves no job behind
  // in the engine.
  EXPECT_TRUE(Rec().sent.empty());
}

TEST_F(EngineLayer, ALongTextGoesOutAs156CharactersWithLengthWord512) {
  TagRepInfo r;
  StartRecorded(&r);
  Rec().sent.clear();
  const std::string text(600, 'A');
  ReportWriteText(&r, text.c_str(), 0, 0);
  auto texts = Rec().Of(kRpText);
  ASSERT_EQ(texts.size(), 1u);
  auto t = texts[0].As<RpTextPacket>();
  // The length word stays 512 although the text is cut from 600 to 156 characters. The count of
  // characters that matter is in textLength.
  EXPECT_EQ(t.h.length, 512);
  EXPECT_EQ(t.textLength, 156);
  EXPECT_EQ(texts[0].Text(), std::string(156, 'A'));
  EXPECT_EQ(t.column, 317) << "not placed on the line: the engine gets column 317";
  ReportEnd(&r);
}

TEST_F(EngineLayer, AColumnSendsLeftAlignmentAndTheLineCounter) {
  TagRepInfo r;
  StartRecorded(&r);
  r.lineCounter = 4;
  Rec().sent.clear();
  ReportWriteText(&r, "Column ten", 10, 1);
  ReportWriteText(&r, "Right", kRepAlignRightLine, 0);
  auto texts = Rec().Of(kRpText);
  ASSERT_EQ(texts.size(), 2u);
  auto t = texts[0].As<RpTextPacket>();
  EXPECT_EQ(t.column, 10);
  EXPECT_EQ(t.line, 4);
  EXPECT_EQ(t.alignment, -2);
  EXPECT_EQ(t.font, 16);
  EXPECT_EQ(t.width, 10);
  auto right = texts[1].As<RpTextPacket>();
  EXPECT_EQ(right.alignment, -6);
  // Column 75 and the five characters of the word bring the text to an end at column 80.
  EXPECT_EQ(right.column, 75);
  EXPECT_EQ(right.line, 5);
  ReportEnd(&r);
}

TEST_F(EngineLayer, NumbersGoRightAlignedInTheirWidthAndIntegersAsPlainText) {
  TagRepInfo r;
  StartRecorded(&r);
  Rec().sent.clear();
  const double amount = 1234.5;
  // No count is passed to ReportWriteFields, so the array has one entry more than it needs, and
  // that zeroed entry ends the list.
  ReportField f[3] = {};
  f[0].type = 10;
  std::strcpy(f[0].format, "%10.2f");
  f[0].column = 20;
  f[0].value = &amount;
  f[1].type = 15;
  std::strcpy(f[1].format, "%4d");
  f[1].column = 40;
  // A type 15 field carries the integer itself in the pointer, while the type 10 field above
  // points to its double. Mixing the two up would make the writer follow 42 as an address.
  f[1].value = reinterpret_cast<const void*>(intptr_t{42});
  ReportWriteFields(&r, f, 1);
  auto texts = Rec().Of(kRpText);
  ASSERT_EQ(texts.size(), 1u);
  // The writer adds the thousands comma to what the format gives: 1,234.50 is 8 characters, so two
  // blanks fill the width of 10.
  EXPECT_EQ(texts[0].Text(), "  1,234.50");
  EXPECT_EQ(texts[0].As<RpTextPacket>().alignment, -3);
  EXPECT_EQ(texts[0].As<RpTextPacket>().width, 10);
  auto plain = Rec().Of(kRpPlainText);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].Text(), "  42");
  EXPECT_EQ(plain[0].As<RpPlainTextPacket>().code, -1);
  // The same text is also kept in the report's own line image, at the field's column 20.
  EXPECT_EQ(std::string(r.line + 20, 10), "  1,234.50");
  ReportEnd(&r);
}

TEST_F(EngineLayer, ALineFedInsideABlockAsksNoLineHeight) {
  TagRepInfo r;
  StartRecorded(&r);
  r.lineCounter = 3;
  Rec().sent.clear();
  ReportBlockBegin(&r, 5);
  ReportWriteText(&r, "in the block", 0, 1);
  ReportWriteText(&r, "still in it", 0, 1);
  EXPECT_EQ(Rec().Count(kRpLineHeight, kRpOpQuery), 0u);
  EXPECT_EQ(r.lineCounter, 5) << "each line in a block counts 1";
  auto begin = Rec().Of(kRpBlockBegin);
  ASSERT_EQ(begin.size(), 1u);
  EXPECT_EQ(begin[0].As<RpBlockBeginPacket>().line, 3);
  EXPECT_EQ(begin[0].As<RpBlockBeginPacket>().font, 5);
  auto blockFonts = Rec().Of(kRpBlockFont);
  ASSERT_GE(blockFonts.size(), 2u);
  // Font packets in a block count lines from the block's start, beginning with 1. The block starts
  // at 3, so counter 3 gives 3 - 3 + 1 = 1 and counter 4 gives 2.
  EXPECT_EQ(blockFonts[0].As<RpBlockFontPacket>().line, 1);
  EXPECT_EQ(blockFonts[1].As<RpBlockFontPacket>().line, 1) << "the text on the block's first line";
  EXPECT_EQ(blockFonts.back().As<RpBlockFontPacket>().line, 2);

  const int height = ReportBlockEnd(&r);
  EXPECT_EQ(height, 3) << "the engine's answer for the two lines used";
  // The counter had reached 5 by counting one for each line. The end of the block replaces that
  // with the engine's measure: 3 + 3 = 6.
  EXPECT_EQ(r.lineCounter, 6) << "block start + height";
  EXPECT_EQ(r.blockStartLine, -1);
  EXPECT_EQ(r.font.number, 16) << "the font before the block comes back";
  auto heights = Rec().Of(kRpBlockHeight, kRpOpQuery);
  ASSERT_EQ(heights.size(), 1u);
  EXPECT_EQ(heights[0].As<RpBlockHeightPacket>().lines, 2);
  // The end packet carries the counter as it stood before the height was applied.
  EXPECT_EQ(Rec().Of(kRpBlockEnd)[0].As<RpBlockEndPacket>().line, 5);

  ReportWriteText(&r, "after the block", 0, 1);
  EXPECT_EQ(Rec().Count(kRpLineHeight, kRpOpQuery), 1u) << "outside a block the line height is asked";
  ReportEnd(&r);
}

TEST_F(EngineLayer, ABlockFontChangeWithoutAnOpenBlockUsesTheLastBlockStart) {
  TagRepInfo r;
  StartRecorded(&r);
  r.lineCounter = 2;
  ReportBlockBegin(&r, 5);
  ReportBlockEnd(&r);
  r.lineCounter = 9;
  Rec().sent.clear();
  EXPECT_EQ(ReportEngineBlockFont(&r, 3), 1);
  auto f = Rec().Of(kRpBlockFont);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].As<RpBlockFontPacket>().line, 9 - 2 + 1);
  ReportEnd(&r);
}

TEST_F(EngineLayer, ARefusedNewPageFailsTheReportButReportEndStillEndsTheJob) {
  TagRepInfo r;
  StartRecorded(&r);
  ReportWriteText(&r, "page one", 0, 1);
  Rec().refused = {kRpNewPage};
  EXPECT_EQ(ReportNewPage(&r), 0);
  EXPECT_EQ(r.failed, 1);
  EXPECT_EQ(Rec().Of(kRpNewPage)[0].As<RpNewPagePacket>().page, 1);
  // The refused new page is already recorded. Clearing it here means that a packet from the calls
  // below would show at once.
  Rec().sent.clear();
  ReportWriteText(&r, "never sent", 0, 1);
  ReportField f[2] = {};
  f[0].type = 2;
  std::strcpy(f[0].format, "%s");
  f[0].value = "nor this";
  EXPECT_EQ(ReportWriteFields(&r, f, 1), 0);
  EXPECT_EQ(ReportWriteFieldFill(&r, f, 1, '-'), 0);
  ReportSetFont(&r, 3);
  ReportNewPage(&r);
  // The message after the check is evaluated only when the check fails, so sent[0] is never read
  // from an empty list.
  EXPECT_TRUE(Rec().sent.empty()) << Rec().sent[0].code;
  EXPECT_EQ(ReportEnd(&r), 0);
  // Ending the job is the one packet a failed report still sends; without it the engine would keep
  // the job open.
  ASSERT_EQ(Rec().sent.size(), 1u);
  EXPECT_EQ(Rec().sent[0].op, kRpOpEnd);
}

TEST_F(EngineLayer, APageEndCarriesThePageThatEnds) {
  TagRepInfo r = Direct(kRepPreview);
  r.startPage = 5;
  ASSERT_EQ(ReportOutputStart(&r, "Pages"), 1);
  ReportWriteText(&r, "x", 0, 1);
  EXPECT_EQ(ReportNewPage(&r), 1);
  // No line has been written since the last page end, and the empty page is ended all the same.
  // The packets carry 5 and 6, and the report stands at 7.
  EXPECT_EQ(ReportNewPage(&r), 1);
  auto pages = Rec().Of(kRpNewPage);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].As<RpNewPagePacket>().page, 5);
  EXPECT_EQ(pages[1].As<RpNewPagePacket>().page, 6);
  EXPECT_EQ(r.pageNumber, 7);
  EXPECT_EQ(r.lineCounter, 0);
  ReportEnd(&r);
}

TEST_F(EngineLayer, EjectAtEndEndsAPageThatHasLines) {
  TagRepInfo r = Direct(kRepPrinter);
  r.ejectAtEnd = 1;
  ASSERT_EQ(ReportOutputStart(&r, "Eject"), 1);
  ReportWriteText(&r, "x", 0, 1);
  ReportEnd(&r);
  // The report never asks for a new page itself, so the single page end comes from ReportEnd.
  EXPECT_EQ(Rec().Count(kRpNewPage), 1u);
}

TEST_F(EngineLayer, APicturePathOf300CharactersArrivesAs259) {
  TagRepInfo r;
  StartRecorded(&r);
  Rec().sent.clear();
  const std::string path = "/" + std::string(299, 'p');
  // The path goes out twice, once straight to the engine layer and once through a type 21 field
  // below, because both ways must cut it to 259 characters.
  EXPECT_EQ(ReportEnginePicture(r.engineHandle, 2, 3, 4, path.c_str(), -2), 1);
  ReportField f[2] = {};
  f[0].type = 21;
  f[0].column = 5;
  f[0].alignment = -2;
  f[0].value = path.c_str();
  ReportWriteFields(&r, f, 0);
  auto pictures = Rec().Of(kRpPicture);
  ASSERT_EQ(pictures.size(), 2u);
  for (const Sent& s : pictures) {
    auto p = s.As<RpPicturePacket>();
    EXPECT_EQ(std::strlen(p.path), 259u);
    EXPECT_EQ(std::string(p.path), path.substr(0, 259));
    EXPECT_EQ(p.twentySix, 26);
    EXPECT_EQ(p.one, 1);
  }
  EXPECT_EQ(pictures[0].As<RpPicturePacket>().height, 4);
  EXPECT_EQ(pictures[1].As<RpPicturePacket>().column, 5);
  EXPECT_EQ(pictures[1].As<RpPicturePacket>().height, 4) << "a field picture is four lines high";
  ReportEnd(&r);
}

TEST_F(EngineLayer, RulesBoxesOverlaysAndSelectionParameters) {
  TagRepInfo r;
  StartRecorded(&r);
  r.lineCounter = 7;
  Rec().lineValue = 2;
  Rec().sent.clear();
  ReportField f[2] = {};
  f[0].type = 2;
  std::strcpy(f[0].format, "%-12s");
  f[0].column = 4;
  ReportWriteFieldFill(&r, f, 1, '=');
  auto rules = Rec().Of(kRpRule);
  ASSERT_EQ(rules.size(), 1u);
  auto rule = rules[0].As<RpRulePacket>();
  EXPECT_EQ(rule.columnFrom, 4);
  EXPECT_EQ(rule.columnTo, 16) << "the width computed from the format";
  EXPECT_EQ(rule.lineFrom, 7);
  EXPECT_EQ(rule.lineTo, 7);
  EXPECT_EQ(rule.fill, '=');
  EXPECT_EQ(rule.three, 3);
  // This is the 2 set in the recorder above, so the writer took it from the engine's answer.
  EXPECT_EQ(rule.lineValue, 2);

  EXPECT_EQ(ReportEngineBox(r.engineHandle, 1, 2, 30, 8, 2, 25), 1);
  auto box = Rec().Of(kRpBox)[0].As<RpBoxPacket>();
  EXPECT_EQ(box.one, 1);
  EXPECT_EQ(box.style, 2);
  EXPECT_EQ(box.value, 25);
  EXPECT_EQ(ReportFormOverlay(r.engineHandle, "/tmp/form.lzr"), 1);
  EXPECT_STREQ(Rec().Of(kRpOverlay)[0].As<RpOverlayPacket>().path, "/tmp/form.lzr");
  TagDrillDownInfo info{};
  info.bytes[0] = 'S';
  info.bytes[340] = 'E';
  EXPECT_EQ(ReportWriteSelParams(&r, &info), 1);
  auto sel = Rec().Of(kRpSelParams)[0];
  // The packet is a 4-byte header followed by the 341 bytes of the parameters, so byte 0 arrives
  // at 4 and byte 340 at 344.
  EXPECT_EQ(sel.bytes.size(), 345u);
  EXPECT_EQ(sel.bytes[4], 'S');
  EXPECT_EQ(sel.bytes[344], 'E');
  ReportEnd(&r);
}

TEST_F(EngineLayer, FontSelectAnswersThePreviousFont) {
  TagRepInfo r;
  StartRecorded(&r);
  EXPECT_EQ(ReportEngineFontSelect(r.engineHandle, 3), 16);
  EXPECT_EQ(ReportEngineFontGet(r.engineHandle), 3);
  Rec().refused = {kRpFontSelect};
  EXPECT_EQ(ReportEngineFontSelect(r.engineHandle, 4), -1);
  ReportSetFont(&r, 0);
  // The engine still refuses font selection here, yet the report's own font record changes to 0.
  EXPECT_EQ(r.font.number, 0);
  EXPECT_EQ(r.font.attribute1, -1);
  ReportEnd(&r);
}

TEST_F(EngineLayer, LinesPerPageOnAnEndedHandleIsMinusOne) {
  // The engine itself: a paged export to a text file.
  ReportEngineCallsSet(ReportEngineCalls{nullptr, &RecordingPrinter, &RecordingSetupRead});
  TagRepInfo r = Direct(kRepExport);
  r.exportKind = kRepExportPaged;
  const std::string path = dir_ + "/paged.txt";
  std::snprintf(r.exportPath, sizeof r.exportPath, "%s", path.c_str());
  ASSERT_EQ(ReportOutputStart(&r, "Paged"), 1);
  // The handle is copied while the job is open, so that the ended job can be asked about by its
  // number afterwards.
  const int32_t handle = r.engineHandle;
  EXPECT_GT(ReportEngineLinesPerPage(handle), 0);
  EXPECT_EQ(r.linesPerPage, ReportEngineLinesPerPage(handle));
  ReportWriteText(&r, "exported", 0, 1);
  EXPECT_EQ(ReportEnd(&r), 0);
  EXPECT_EQ(ReportEngineLinesPerPage(handle), -1);
  // The file is read after ReportEnd, when the engine has finished the export.
  EXPECT_NE(Read(path).find("exported"), std::string::npos);
}

TEST_F(EngineLayer, AnExportWithoutPagingHasLinesToSpare) {
  TagRepInfo r = Direct(kRepExport);
  r.exportKind = kRepExportHtml;
  std::snprintf(r.exportPath, sizeof r.exportPath, "%s", (dir_ + "/out.htm").c_str());
  ASSERT_EQ(ReportOutputStart(&r, "Html"), 1);
  // The number is a constant of the writer, not the engine's answer, because this export is not
  // divided into pages.
  EXPECT_EQ(r.linesPerPage, kRepExportLinesPerPage);
  EXPECT_EQ(Rec().sent[0].As<RpOpenPacket>().device, kRpDeviceHtml);
  EXPECT_STREQ(Rec().sent[0].As<RpOpenPacket>().exportPath, (dir_ + "/out.htm").c_str());
  ReportEnd(&r);
}

TEST_F(EngineLayer, ASpreadsheetExportNeverStartsWithoutThePlugIn) {
  TagRepInfo r = Direct(kRepExport);
  r.exportKind = kRepExportSheet;
  EXPECT_EQ(ReportOutputStart(&r, "Sheet"), 0);
  EXPECT_TRUE(Rec().sent.empty());
}

TEST_F(EngineLayer, AnInteractiveStartLeftWithEscInTheLayoutDialogDoesNotStart) {
  ReportOutputCallsSet(ReportOutputCalls{});
  // An office folder without the automation library.
  std::snprintf(SharedStateGet()->officeFolder, sizeof SharedStateGet()->officeFolder, "%s", dir_.c_str());
  // The process keeps its first probe: an earlier test's counts for nothing here.
  ASSERT_EQ(SheetAutomationAvailable(false, false, true), 0);
  ScreenRecorder screens({kPkKeyEsc});
  TagRepInfo r;
  // The record is cleared by hand and not made by Direct, so no output is chosen in advance and
  // the start has to ask through the layout dialog.
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  r.flags = kRepFlagSheetWanted;
  EXPECT_EQ(ReportOutputStart(&r, "A title longer than fifty characters, cut at fifty exactly"), 0);
  EXPECT_TRUE(screens.Saw("Report Layout")) << screens.All();
  EXPECT_TRUE(Rec().sent.empty());
  // The title is stored, cut to 50 characters, even though the user left the dialog and no report
  // started.
  EXPECT_EQ(std::string(r.title), std::string("A title longer than fifty characters, cut at fifty exactly").substr(0, 50));
  EXPECT_EQ(r.flags & kRepFlagSheetWanted, 0) << "no spreadsheet automation to offer";
  // The folder belongs to the shared state and not to this report, so it is emptied before other
  // tests use it.
  SharedStateGet()->officeFolder[0] = 0;
}

TEST_F(EngineLayer, TheWindowOperationsOfAStatusScreen) {
  ScreenRecorder screens({kPkKeyDown, 'x', kPkKeyEnter});
  PkWindowBlock w{};
  // A zeroed block stands for no window. Clearing rows must then answer 0 and leave the screen
  // alone.
  EXPECT_EQ(WindowRowsClear(&w, 1, 3), 0) << "no window";
  ASSERT_EQ(PkWindowOpen(&w, 5, 10, 12, 60, kPkFrameSingle, 0, 32, "Status"), 0);
  PkWindowWrite(&w, 2, 1, -1, "old text on row two");
  EXPECT_TRUE(PkScreenContains("old text on row two"));
  // Row 2, where the text stands, is among the rows cleared. The answer 4 is the row after them.
  EXPECT_EQ(WindowRowsClear(&w, 1, 3), 4);
  EXPECT_FALSE(PkScreenContains("old text on row two"));
  EXPECT_EQ(WindowWaitEnter(&w, 5), kPkKeyEnter);
  EXPECT_EQ(screens.Waits(), 3u) << "keys are read until Enter";
  EXPECT_TRUE(screens.Saw("Press Enter to continue.")) << screens.All();
  // The three queued keys are used up by now. Running out of keys ends the wait with 0, so the
  // call does not hang.
  EXPECT_EQ(WindowWaitEnter(&w, 5), 0) << "no more keys";
  PkWindowClose(&w);
}

}  // namespace
