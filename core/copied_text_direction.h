#ifndef ZOLVIK_CORE_COPIED_TEXT_DIRECTION_H_
#define ZOLVIK_CORE_COPIED_TEXT_DIRECTION_H_

#include <string>
#include <string_view>

namespace zolvik {

// The direction a copied text is looked up in. A text that holds a letter no English headword
// has is Serbian whatever direction the user chose: it is looked up "S>E". Those letters are the
// Serbian ones with diacritics (č ć š ž đ in either case), the YUSCII codes that store them
// (@ [ \ ] ^ ` { | } ~) and every Cyrillic letter. Any other text keeps `chosen`, even an empty
// or unknown code. `copied` is the text as the clipboard held it, in UTF-32.
std::string CopiedTextDirection(std::u32string_view copied, std::string_view chosen);

}  // namespace zolvik

#endif  // ZOLVIK_CORE_COPIED_TEXT_DIRECTION_H_
