// zolvik-dict from-tsv on fuzzed word lists, in both encodings. It must fail cleanly (status 1,
// no output file) or write a dictionary file that dumps one line per non-blank input line.
// The first byte, if any, picks the encoding (even: UTF-8, odd: Windows-1250) and whether a
// width is given (bit 1); the rest is the list.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/zolvik_dict/dict_tool.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

size_t NonBlankLines(std::string_view text) {
  size_t count = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (line.find_first_not_of(" \r") != std::string_view::npos) ++count;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool utf8 = data[0] % 2 == 0;
  const bool width = (data[0] & 2) != 0;
  const std::string_view list(reinterpret_cast<const char*>(data + 1), size - 1);

  // tmpfs where there is one: the tool flushes what it writes to disk.
  static const std::string dir =
      (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm") : std::string("/tmp")) +
      "/zolvik_tsv_fuzz_" + std::to_string(::getpid());
  static const bool made = std::filesystem::create_directories(dir) || true;
  (void)made;
  const std::string in = dir + "/in.tsv";
  const std::string out = dir + "/out.dat";
  std::ofstream(in, std::ios::binary | std::ios::trunc) << list;
  std::filesystem::remove(out);

  std::vector<std::string> args = {"from-tsv", in, out, "--encoding",
                                   utf8 ? "utf-8" : "windows-1250"};
  if (width) args.insert(args.end(), {"--width", "7"});
  std::ostringstream report, errors;
  const int status = zolvik::RunDictTool(args, report, errors);
  Check(status == 0 || status == 1);
  if (status == 1) {
    Check(!std::filesystem::exists(out));
    return 0;
  }
  std::ostringstream dump, dump_errors;
  Check(zolvik::RunDictTool({"dump", out}, dump, dump_errors) == 0);
  std::string body(list);
  if (utf8 && body.starts_with("\xEF\xBB\xBF")) body.erase(0, 3);
  const std::string dumped = dump.str();
  size_t dumped_lines = 0;
  for (char c : dumped) dumped_lines += c == '\n';
  Check(dumped_lines == NonBlankLines(body));
  return 0;
}
