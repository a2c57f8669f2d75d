// zorvargen SOURCE OUTPUT: writes the program's own form variables (the
// table the dictionary file is rebuilt from) as C++ from the dictionary's
// source text, read by the same reader zorrc builds WZORVAR.DB with.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../vardict/vardict.h"

namespace {

// Writes a fixed-size field as a C++ string literal, stopping at the first NUL or at the end of
// the field. Quotes and backslashes are escaped: a"b becomes "a\"b". Padding blanks are kept.
std::string Literal(const char* bytes, size_t size) {
  std::string s = "\"";
  for (size_t i = 0; i < size && bytes[i]; ++i) {
    const char c = bytes[i];
    if (c == '"' || c == '\\') s += '\\';
    s += c;
  }
  return s + "\"";
}

// Gives the character as its decimal code, so a blank appears as 32 and no character literal has
// to be escaped.
std::string Letter(char c) {
  char out[8];
  std::snprintf(out, sizeof out, "%d", static_cast<unsigned char>(c));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zorvargen SOURCE OUTPUT\n");
    return 2;
  }
  std::vector<TagVariable> entries;
  std::string error;
  // A source with an error ends the run before the output is opened, so an earlier output stays as
  // it was.
  if (rc::VariablesParse(argv[1], &entries, &error)) {
    std::fprintf(stderr, "zorvargen: %s\n", error.c_str());
    return 1;
  }
  std::ostringstream out;
  out << "// Made by the build from resources/dictionary/wzorvar.dict: edit that file.\n"
      << "#include \"reports/forms/formdict.h\"\n\nnamespace {\n\nconstexpr TagColumnVar kVariables[] = {\n";
  // The values are written as a positional initialiser: their order has to match the members of
  // TagColumnVar.
  for (const TagVariable& v : entries) {
    out << "    {" << Literal(v.code, sizeof v.code) << ", " << v.group << ", " << v.fieldNumber << ", "
        << Letter(v.justify) << ", " << Letter(v.wordsOrFigures) << ", " << v.sourceFile << ", " << v.printWidth
        << ", " << v.offset << ", " << v.fractionOffset << ", " << v.dateFormat << ", " << v.type << ", "
        << v.widthFollowsDescription << ", " << Literal(v.printFormat, sizeof v.printFormat) << ", "
        << Literal(v.description, sizeof v.description) << "},\n";
  }
  out << "};\n\n}  // namespace\n\n"
      << "const TagColumnVar* FormDictBuiltIn(int* count) {\n"
      << "  if (count) *count = int(sizeof kVariables / sizeof kVariables[0]);\n"
      << "  return kVariables;\n}\n";
  // The whole text is put together in memory first; the output file is truncated only once it is
  // ready.
  const std::string text = out.str();
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << text;
  // Also catches a failed open, since writing to a stream that did not open leaves it in the
  // failed state.
  if (!file) {
    std::fprintf(stderr, "zorvargen: %s cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
