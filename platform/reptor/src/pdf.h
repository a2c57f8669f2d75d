// Pages to PDF through cairo, with DejaVu Sans Mono embedded as a subset.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "job.h"

namespace rpi {

// Width and height from a PNG's header; false for a file that is no PNG.
bool PngSize(const std::string& path, int* w, int* h);

class PdfWriter {
 public:
  // write: takes the document's bytes as cairo makes them; false stops it.
  using Sink = std::function<bool(const unsigned char* data, size_t size)>;
  PdfWriter(const Job& job, Sink sink);
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;
  // Draws one page and writes it out.
  bool Page(const std::vector<Item>& items);
  // Ends the document; false (and the reason) when anything failed.
  bool Finish(std::string* error);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace rpi
