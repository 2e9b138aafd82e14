/*
 * Reads the beginning of a file that may be stored plain or as gzip, and holds the output to the
 * caller's limit. ReadPlainOrGzip prefers the plain file and passes the compressed one, read
 * whole, to InflateGzip, which unpacks it through a fixed buffer.
 */
#include "formats/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>
#include <system_error>

#include "core/errors.h"
#include "core/input_file.h"

namespace zolvik {

std::string InflateGzip(std::string_view compressed, const std::string& name, uint64_t limit) {
  z_stream stream{};
  // 16 + MAX_WBITS: a gzip header and trailer; dictzip's extra field is part of the header.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    throw Error(name + ": cannot start the decompression");
  }
  std::string out;
  // With nothing wanted the data is not looked at, so even bad data raises no error here.
  if (limit == 0) {
    inflateEnd(&stream);
    return out;
  }
  std::array<unsigned char, 1 << 16> buffer;
  std::size_t consumed = 0;
  int status = Z_OK;
  for (;;) {
    // zlib counts its input in a uInt, so larger data is handed over in pieces, each only when the
    // one before is used up.
    if (stream.avail_in == 0 && consumed < compressed.size()) {
      const std::size_t chunk = std::min<std::size_t>(compressed.size() - consumed, UINT_MAX);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data() + consumed));
      stream.avail_in = static_cast<uInt>(chunk);
      consumed += chunk;
    }
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
    if (out.size() >= limit) {
      // Nothing further is wanted: a small file that inflates to far more costs no more.
      inflateEnd(&stream);
      // The last buffer may have overshot the limit by up to 64 KiB less one byte.
      out.resize(static_cast<size_t>(limit));
      return out;
    }
    if (status == Z_STREAM_END) {
      // The end of a member is the end of the data only when neither zlib nor the rest of the text
      // holds further bytes.
      if (stream.avail_in == 0 && consumed == compressed.size()) break;
      // Another gzip member follows.
      if (inflateReset(&stream) != Z_OK) break;
      continue;
    }
    if (status == Z_OK) continue;
    // No progress with all input handed over means that the stream was cut off.
    if (status == Z_BUF_ERROR && stream.avail_in == 0 && consumed == compressed.size()) {
      inflateEnd(&stream);
      throw Error(name + ": the compressed data ends too early");
    }
    if (status != Z_BUF_ERROR) break;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) throw Error(name + ": not a valid gzip file");
  return out;
}

std::string ReadPlainOrGzip(const std::string& plain_path, const std::string& compressed_path,
                            uint64_t limit, uint64_t max_compressed, const std::string& what) {
  std::error_code ec;
  const bool plain = std::filesystem::exists(plain_path, ec);
  if (!plain && !std::filesystem::exists(compressed_path, ec)) {
    throw Error("Cannot open file " + plain_path + " or " + compressed_path);
  }
  if (plain) {
    InputFile file(plain_path);
    std::string data(static_cast<size_t>(std::min(file.size(), limit)), '\0');
    // Shortened to what was really read, so that no zero bytes are left at the end.
    data.resize(file.read(data.data(), data.size()));
    return data;
  }
  return InflateGzip(ReadWholeFile(compressed_path, max_compressed, what), compressed_path, limit);
}

}  // namespace zolvik
