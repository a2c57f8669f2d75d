/* Built as C so that inc/chrolink.h stays a header a C supplier can use. */
#define CHROLINK_SUPPLIER
#include <chrolink.h>

/* Every slot of the table has the type of its entry. */
#define CHECK_F(no, R, name, lib, params, args, unbound) ChrolinkEntry_##name check_##name = name;
#define CHECK_P(no, name, lib, params, args) ChrolinkEntry_##name check_##name = name;
void chrolink_check(ChrolinkTable* t);
void chrolink_check(ChrolinkTable* t) {
  CHROLINK_ENTRIES(CHECK_F, CHECK_P)
#define STORE_F(no, R, name, lib, params, args, unbound) t->name = check_##name;
#define STORE_P(no, name, lib, params, args) t->name = check_##name;
  CHROLINK_ENTRIES(STORE_F, STORE_P)
}
