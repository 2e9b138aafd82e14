#ifndef ZOLVIK_CORE_ERRORS_H_
#define ZOLVIK_CORE_ERRORS_H_

#include <stdexcept>
#include <string>

namespace zolvik {

// The one exception type of the program. Its text is what the user sees in the error box
// (the box adds a full stop), so every thrower writes the exact, final wording.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace zolvik

#endif  // ZOLVIK_CORE_ERRORS_H_
