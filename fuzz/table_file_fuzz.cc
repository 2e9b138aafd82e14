// Arbitrary bytes as a dictionary file: validation must refuse them cleanly or accept them, and an
// accepted image must be safe to use as a table (stored orders are not checked for sortedness).
// The input gets a correct checksum stamped on, or nearly every input would stop at the checksum
// and the structural checks behind it would never be reached.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/checksum.h"
#include "core/errors.h"
#include "core/sorted_rows.h"
#include "core/table.h"
#include "core/table_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zolvik::LargeBytes bytes = zolvik::AllocateLargeBytes(size);
  if (size > 0) std::memcpy(bytes.get(), data, size);
  if (size >= 8) {
    const uint64_t checksum = zolvik::DictionaryChecksum(bytes.get(), size - 8);
    std::memcpy(bytes.get() + size - 8, &checksum, 8);
  }
  const std::string resealed(reinterpret_cast<const char*>(bytes.get()), size);
  try {
    zolvik::ParseTableFile(std::move(bytes), size, "fuzz.dat");
  } catch (const zolvik::Error&) {
    return 0;
  }
  // Accepted: load it as a table and exercise the operations that read the stored orders.
  const std::string path = "/tmp/zolvik_table_file_fuzz_" + std::to_string(::getpid()) + ".dat";
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(resealed.data(), 1, resealed.size(), file);
    std::fclose(file);
  }
  zolvik::Table table("dsFuzz");
  try {
    table.loadFromFile(path);
    const std::string first_field = table.fields().front().name;
    table.declareOrder("First", first_field);
    table.selectOrder("First");
    table.findKey("A");
    zolvik::SortedRows(table).withPrefix("A", 0, table.recordCount());
    table.setFilterText(first_field + " = 'A*'");
    table.setFiltered(true);
    for (table.first(); !table.eof(); table.next()) table.fieldValue(first_field);
    table.setFiltered(false);
    // The texts the order carries beside its items, as the lookup reads them.
    std::vector<std::optional<std::string_view>> carried;
    zolvik::SortedRows(table).valuesAt(0, table.recordCount(), table.fields().size() > 1 ? 1 : 0,
                                       carried);
    size_t bytes_read = 0;
    for (const auto& text : carried) {
      for (const char c : text.value_or("")) bytes_read += static_cast<unsigned char>(c);
    }
    if (bytes_read == 1) std::fputc('\n', stderr);  // keeps the reads
    table.last();
    table.edit();
    table.setFieldText(first_field, "AB");
    table.post();
    table.first();
    table.deleteCurrent();
    table.saveToFile(path);
    table.loadFromFile(path);
  } catch (const zolvik::Error&) {
  }
  std::remove(path.c_str());
  return 0;
}
