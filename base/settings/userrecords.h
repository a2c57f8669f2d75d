// The security records: users of ZORGEN3 (data file 64), the warehouses a
// restricted user may use in ZORGEN4 (data file 86), and the program-wide
// function table ZORGEN2.DB (data file 93) that maps menu commands to rights.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kUserRecordSize = 531;
inline constexpr int kUserWhseRowSize = 19;
inline constexpr int kSecFunctionRecordSize = 65;
inline constexpr int kUserRightCount = 500;
inline constexpr int kUserIdSize = 15;  // 14 characters and NUL
inline constexpr int16_t kSecFunctionKeyCommand = 1;  // ZORGEN2.DB by menu command

#pragma pack(push, 1)
// Password and rights are kept in the stored form of the screen run-time's
// per-character routines; after conversion a right reads 'Y' when granted.
struct UserRec {
  char userId[15];                 // key 0
  char password[15];               // up to 8 characters, stored form
  char rights[kUserRightCount];    // right N at rights[N - 1]
  char warehouseLimit;             // 'N' every warehouse; anything else: only those in ZORGEN4
};

// The whole row is the key.
struct UserWhseRow {
  char userId[15];
  char warehouseCode[4];           // up to 3 characters
};

struct SecFunctionRec {
  int16_t functionNumber;          // the right number; key 0
  char name[32];                   // blank-padded to 31 characters
  uint8_t reserved34[15];
  int16_t rightIndex;              // functionNumber - 1 (0 below 1): index into UserRec::rights
  int16_t menuCommand;             // command the function guards, 0 none; key 1
  int16_t extraNumbers[5];         // carried from the function list unchanged
  uint8_t reserved63[2];
};

// A password's salted one-way hash, a record of ZORGNRL beside the
// preference records. Key: the owner's letter (kPasswordOwner...) and, for
// users, the user id, blank-padded to 15 characters and NUL.
inline constexpr char kPasswordOwnerUser = 'U';
inline constexpr char kPasswordOwnerSupervisor = 'S';
inline constexpr char kPasswordOwnerOverride = 'O';
inline constexpr int kPasswordHashSize = 128;
struct PasswordHashRec {
  char key[16];
  char hash[kPasswordHashSize];    // crypt(3) text, NUL-terminated
};
#pragma pack(pop)

static_assert(sizeof(UserRec) == kUserRecordSize);
static_assert(offsetof(UserRec, userId) == 0);
static_assert(offsetof(UserRec, password) == 15);
static_assert(offsetof(UserRec, rights) == 30);
static_assert(offsetof(UserRec, rights) + (kUserRightCount - 1) == 29 + kUserRightCount);  // right N: byte 29 + N
static_assert(offsetof(UserRec, warehouseLimit) == 530);

static_assert(sizeof(UserWhseRow) == kUserWhseRowSize);
static_assert(offsetof(UserWhseRow, userId) == 0);
static_assert(offsetof(UserWhseRow, warehouseCode) == 15);

static_assert(sizeof(SecFunctionRec) == kSecFunctionRecordSize);
static_assert(sizeof(PasswordHashRec) == 144);
static_assert(offsetof(SecFunctionRec, functionNumber) == 0);
static_assert(offsetof(SecFunctionRec, name) == 2);
static_assert(offsetof(SecFunctionRec, reserved34) == 34);
static_assert(offsetof(SecFunctionRec, rightIndex) == 49);
static_assert(offsetof(SecFunctionRec, menuCommand) == 51);
static_assert(offsetof(SecFunctionRec, extraNumbers) == 53);
static_assert(offsetof(SecFunctionRec, reserved63) == 63);
