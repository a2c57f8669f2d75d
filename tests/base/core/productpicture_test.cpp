// Product pictures in ZORPBMP: save inserts, updates or deletes, names are
// kept without their folders, paths stay inside the mode's folder, copies
// work on their own record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "company.h"
#include "core/productpicture.h"

namespace {

class ProductPicture : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    Create({kProductPictureFile});
  }
  std::vector<TagProductPicture> Stored() { return All<TagProductPicture>(kProductPictureFile); }
  // Starts a record for the code, filled with blanks to 14 characters as in the file, and leaves
  // folder and name empty. A Save right after it therefore deletes.
  static void Code(CProductBitmapTbl& t, const char* code) {
    char key[kProductPictureCodeSize] = {};
    std::snprintf(key, sizeof key, "%-14s", code);
    t.InitDataBuffer(key);
  }
  static std::string Path(const CProductBitmapTbl& t) {
    char out[kPicturePathSize];
    return t.GetPathFileName(out, sizeof out);
  }
};

TEST_F(ProductPicture, SaveInsertsUpdatesAndDeletesTheRecord) {
  CProductBitmapTbl t;
  ASSERT_TRUE(t.Open());
  Code(t, "CHAIR");
  // 1 means that a file name was found and kept. The folder is dropped, as the checks on the
  // stored record show.
  ASSERT_EQ(t.SetPathFileName("D:\\PICS\\CHAIR.BMP"), 1);
  ASSERT_TRUE(t.Save());
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_STREQ(Stored()[0].fileName, "CHAIR.BMP");
  EXPECT_STREQ(Stored()[0].folder, "");

  // The product has its record by now, so this Save must update it: the count stays 1 and only the
  // name changes.
  ASSERT_EQ(t.SetPathFileName("/home/x/pics/chair.bmp"), 1);
  ASSERT_TRUE(t.Save());
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_STREQ(Stored()[0].fileName, "chair.bmp");
  ASSERT_EQ(t.SetPathFileName("chair2.bmp"), 1);
  ASSERT_TRUE(t.Update(true));
  EXPECT_STREQ(Stored()[0].fileName, "chair2.bmp");
  // Insert does not fall back to an update as Save does: a second record for the code fails as a
  // duplicate and is reported. The report is cleared so that the check for none at the end holds.
  EXPECT_FALSE(t.Insert()) << "the product has its record";
  ASSERT_EQ(corefiles::Reports().size(), 1u);
  EXPECT_EQ(corefiles::Reports()[0].status, nx::kDuplicateKey);
  corefiles::Reports().clear();

  Code(t, "CHAIR");  // folder and name empty
  EXPECT_TRUE(t.IsDataEmpty(nullptr));
  ASSERT_TRUE(t.Save());
  EXPECT_TRUE(Stored().empty());
  EXPECT_TRUE(t.Save()) << "nothing left to delete is success";
  EXPECT_TRUE(corefiles::Reports().empty());
  t.Close();
  EXPECT_EQ(t.GetHandle(), -1);
}

TEST_F(ProductPicture, NamesAreKeptWithoutFolderOrDrive) {
  struct Case {
    const char* path;
    int kept;
    const char* name;
  } cases[] = {
      {"D:\\PICS\\CHAIR.BMP", 1, "CHAIR.BMP"},
      {"/home/x/pics/chair.bmp", 1, "chair.bmp"},
      {"c:table.png", 1, "table.png"},
      {"..\\..\\secret.bmp", 1, "secret.bmp"},
      {"lamp.jpg", 1, "lamp.jpg"},
      {"/home/x/..", 0, "lamp.jpg"},
      {"..", 0, "lamp.jpg"},
      {nullptr, 0, "lamp.jpg"},
  };
  CProductBitmapTbl t;
  Code(t, "CHAIR");
  // Puts a folder into the record to prove that keeping a name clears it. Only the first case
  // meets it, since that case already empties the field.
  std::memcpy(t.Record().folder, "/etc", 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path ? c.path : "null");
    if (c.kept) {
      EXPECT_EQ(t.SetPathFileName(c.path), 1);
      EXPECT_STREQ(t.Record().folder, "");
    } else {
      // A path that ends in ".." has no file name and is refused with the record unchanged. The
      // expected "lamp.jpg" is what the last accepted case left, so the order of the cases
      // matters.
      EXPECT_EQ(t.SetPathFileName(c.path), 0);
    }
    EXPECT_STREQ(t.Record().fileName, c.name);
    EXPECT_EQ(Path(t), std::string(ImagesPath()) + c.name);
  }
}

TEST_F(ProductPicture, TheFolderComesFromTheMode) {
  CProductBitmapTbl t;
  Code(t, "CHAIR");
  t.SetFolderMode(kPictureFolderOwn);
  ASSERT_EQ(t.SetPathFileName("D:\\PICS\\CHAIR.BMP"), 1);
  // In this mode the folder is kept in the record: the drive is dropped, backslashes become
  // slashes, and a closing slash lets the name follow directly.
  EXPECT_STREQ(t.Record().folder, "/PICS/");
  EXPECT_EQ(Path(t), "/PICS/CHAIR.BMP");
  auto withSlash = [](std::string f) { return f.empty() || f.back() == '/' ? f : f + '/'; };
  // The modes are applied to one and the same record. The "/PICS/" stored above must not show up
  // in them, and the unknown mode 9 gives the bare name like the mode for no folder.
  struct {
    int mode;
    std::string folder;
  } modes[] = {{kPictureFolderNone, ""},
               {kPictureFolderProgram, withSlash(ProgramPath())},
               {kPictureFolderData, withSlash(DataPath())},
               {kPictureFolderImages, ImagesPath()},
               {9, ""}};
  for (const auto& m : modes) {
    t.SetFolderMode(m.mode);
    EXPECT_EQ(Path(t), m.folder + "CHAIR.BMP") << m.mode;
  }
  // A stored name that holds a path never leads out of the mode's folder.
  std::memset(t.Record().fileName, 0, sizeof t.Record().fileName);
  // Written straight into the record, past SetPathFileName, as a record from a file could hold it.
  // Building the path has to strip the folders by itself.
  std::strcpy(t.Record().fileName, "../../etc/passwd");
  t.SetFolderMode(kPictureFolderImages);
  EXPECT_EQ(Path(t), std::string(ImagesPath()) + "passwd");
  std::strcpy(t.Record().fileName, "..");
  // Nothing is left of ".." as a file name, so the path is empty and does not name the folder.
  EXPECT_EQ(Path(t), "");
  char small[8];
  EXPECT_STREQ(t.GetPathFileName(small, sizeof small), "") << "a path that does not fit is not cut";
  EXPECT_EQ(t.GetPathFileName(nullptr), nullptr);
}

TEST_F(ProductPicture, ReadWalksTheFileAndStopsSilently) {
  for (const char* code : {"A", "B"}) {
    TagProductPicture r{};
    std::snprintf(r.code, sizeof r.code, "%-14s", code);
    std::strcpy(r.fileName, "x.bmp");
    Insert(kProductPictureFile, r);
  }
  CProductBitmapTbl t;
  ASSERT_TRUE(t.Open());
  ASSERT_TRUE(t.ReadFirst());
  EXPECT_EQ(t.Record().code[0], 'A');
  ASSERT_TRUE(t.ReadNext());
  EXPECT_EQ(t.Record().code[0], 'B');
  EXPECT_FALSE(t.ReadNext());
  // The end of the file is told through GetResult, and neither it nor the code that is not found
  // below is reported, so a loop can simply run until false.
  EXPECT_EQ(t.GetResult(), nx::kEndOfFile);
  char missing[kProductPictureCodeSize] = "C             ";
  EXPECT_FALSE(t.Find(missing));
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(ProductPicture, ACopyWorksOnItsOwnRecord) {
  auto original = std::make_unique<CProductBitmapTbl>();
  Code(*original, "DESK");
  ASSERT_EQ(original->SetPathFileName("desk.bmp"), 1);
  CProductBitmapTbl copy(*original);
  CProductBitmapTbl assigned;
  assigned = *original;
  // The original is destroyed before the copies are used: a copy that still pointed into its
  // record would now work on freed memory.
  original.reset();
  for (CProductBitmapTbl* t : {&copy, &assigned}) {
    EXPECT_STREQ(t->Record().fileName, "desk.bmp");
    ASSERT_TRUE(t->Open());
    // Both copies carry the same code, so the first Save inserts and the second updates, which
    // leaves one record in the file.
    ASSERT_TRUE(t->Save());
    ASSERT_TRUE(t->Find(t->Record().code));
    EXPECT_STREQ(t->Record().fileName, "desk.bmp");
    t->Close();
  }
  EXPECT_EQ(Stored().size(), 1u);
}

}  // namespace
