#pragma once
// What the stored values of a field mean where the form lets them be passed over: a
// range bound without digits (a date bound keeps its mask "  /  /  ") is no bound, and a
// numeric field's default picture holds its decimals ("#####.##" for 8,2). The designer,
// the compiler and the documenter read a definition through these.
#include <string>

#include "common/defstore.h"

namespace qf {

// True when a range bound of the field holds a value: for a numeric or a date field a
// digit somewhere in it, for any other type (which the form asks no range of) anything
// but blanks.
bool BoundGiven(const FieldDef& field, const std::string& bound);

// One "#" a position, the point among them when there are decimals: "#####.##" for
// 8 positions and 2 decimals, "########" for none.
std::string DefaultNumericPicture(int length, int decimals);

// True when the picture, blanks after it aside, is the default for the field's length
// and `decimals`, or "#" a position as the default was saved before it held decimals.
bool IsDefaultPictureFor(const FieldDef& field, int decimals);

// A field as the designer and the compiler take it from a stored definition: bounds
// without digits blank, and a numeric field with decimals whose picture is "#" a
// position (the default as saved before) given the default for its decimals.
void TakeStoredDefaults(FieldDef& field);

// The picture the compiler writes for a numeric field: its own, or the default for its
// decimals where it was left blank.
std::string NumericPictureOf(const FieldDef& field);

// "picture has no point for 2 decimals" for a numeric field with decimals whose picture
// has no "." (a blank one stands for the default), else "". The designer and the
// compiler show it with the field's name; the definition is still taken.
std::string PictureDecimalsWarning(const FieldDef& field);

}  // namespace qf
