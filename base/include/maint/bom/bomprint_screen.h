// The print screen of a bill of materials: the assembly product, a
// reference, the quantity to build and the number of copies; F10 explodes
// the bill for that quantity and prints it on the company's bill-of-materials
// form. F3 edits the form (right 41), F5 lists the products, F9 names the
// forms.
#pragma once
#include "core/export.h"
#include "core/screenfields.h"

inline constexpr int kBomPrintFieldProduct = 1;
inline constexpr int kBomPrintFieldReference = 2;
inline constexpr int kBomPrintFieldQuantity = 3;
inline constexpr int kBomPrintFieldCopies = 4;
inline constexpr int kRightBomFormEdit = 41;
inline constexpr int kMsgBomNotAssembly = 287;
inline constexpr int kMsgBomNoProduct = 2951;

const FieldBindings& BomPrintFieldTable();

// Runs the screen with the assembly's code in its first field (null or
// blank: none). 0 after the screen, also when the work files or the data
// files cannot be had; 27 when the screen cannot be set up.
ZORBASE_API int BomPrintScreen(const char* code = nullptr);
