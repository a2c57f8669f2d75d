// A fixed-length record as the folder database stores it: its runs of zero
// bytes left out, and in a database of the blank-run format its runs of
// blanks too, so that more records share a page and a commit writes fewer
// pages. A stored record as long as the file's records is kept whole, as
// every record was before and as one is that would not come out shorter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "internal.h"

namespace nx::detail {

// rec as stored: rec itself when packing would not shorten it, else *buf.
// Runs of blanks are packed only when blanks is set: a database of an older
// format keeps records its own build can read.
const std::vector<uint8_t>& PackRecord(const Meta& m, const std::vector<uint8_t>& rec, std::vector<uint8_t>* buf,
                                       bool blanks);

// A stored record (p, n) as the file's records read: *rec views p itself when
// it was stored whole, else its unpacked bytes in *buf. False when it does
// not unpack to exactly one record. Reads both forms.
bool UnpackRecord(const Meta& m, const uint8_t* p, size_t n, std::vector<uint8_t>* buf, std::span<const uint8_t>* rec);

}  // namespace nx::detail
