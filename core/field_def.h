#ifndef ZOLVIK_CORE_FIELD_DEF_H_
#define ZOLVIK_CORE_FIELD_DEF_H_

#include <cstdint>
#include <string>

namespace zolvik {

// The definition of one field of a table, as its file holds it: a name (matched without regard to
// case) and the widest text the field keeps.
struct FieldDef {
  std::string name;
  uint32_t width = 0;  // maximum length in bytes; longer texts are cut to it
};

}  // namespace zolvik

#endif  // ZOLVIK_CORE_FIELD_DEF_H_
