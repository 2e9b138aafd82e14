/*
 * Reads content stored either plain or gzip-compressed, up to a limit or only in chosen byte
 * ranges. One inflating loop serves both uses: it pulls compressed pieces from one callback and
 * pushes inflated ones to another, whose false return ends the work early. For ranges, a single
 * collecting callback takes the pieces of the plain file or of the inflating loop, so the later
 * lookup works alike on both. That lookup needs the merged ranges sorted and apart, with a start
 * position recorded for each.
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

namespace {

// Inflates what `next_input` hands out piece by piece (an empty piece: the end), giving each
// inflated piece to `sink` until it returns false or the data ends. Throws as InflateGzip says.
template <typename Input, typename Sink>
void InflateStream(Input&& next_input, const std::string& name, Sink&& sink) {
  // Zeroed because zlib reads the allocator fields and next_in during the start; null allocators
  // select its own.
  z_stream stream{};
  // 16 + MAX_WBITS: a gzip header and trailer; dictzip's extra field is part of the header.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    throw Error(name + ": cannot start the decompression");
  }
  // Frees zlib's state on every way out, also when a callback throws.
  struct End {
    z_stream& stream;
    ~End() { inflateEnd(&stream); }
  } end{stream};
  std::array<unsigned char, 1 << 16> buffer;
  bool input_ended = false;
  int status = Z_OK;
  for (;;) {
    // zlib keeps a pointer into the piece, not a copy, so the next one is asked for only when this
    // one is used up; a callback may therefore reuse its buffer.
    if (stream.avail_in == 0 && !input_ended) {
      const std::string_view piece = next_input();
      input_ended = piece.empty();
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
      stream.avail_in = static_cast<uInt>(piece.size());
    }
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&stream, Z_NO_FLUSH);
    const std::string_view out(reinterpret_cast<const char*>(buffer.data()),
                               buffer.size() - stream.avail_out);
    // Nothing further is wanted: a small file that inflates to far more costs no more.
    if (!out.empty() && !sink(out)) return;
    if (status == Z_STREAM_END) {
      if (stream.avail_in == 0 && input_ended) return;
      if (stream.avail_in == 0) {
        // A member may end exactly where a piece does, so only another request tells whether the
        // data is over or a further member begins.
        const std::string_view piece = next_input();
        input_ended = piece.empty();
        if (input_ended) return;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        stream.avail_in = static_cast<uInt>(piece.size());
      }
      // Another gzip member follows.
      if (inflateReset(&stream) != Z_OK) break;
      status = Z_OK;
      continue;
    }
    if (status == Z_OK) continue;
    // No progress and no input left: the data stops inside a member. Empty input ends here too.
    if (status == Z_BUF_ERROR && stream.avail_in == 0 && input_ended) {
      throw Error(name + ": the compressed data ends too early");
    }
    if (status != Z_BUF_ERROR) break;
  }
  if (status != Z_STREAM_END) throw Error(name + ": not a valid gzip file");
}

}  // namespace

std::string InflateGzip(std::string_view compressed, const std::string& name, uint64_t limit) {
  std::string out;
  // The sink sees a piece before it can refuse more, so a limit of zero is settled here, without
  // looking at the data.
  if (limit == 0) return out;
  bool given = false;
  InflateStream(
      [&]() -> std::string_view {
        if (given) return {};
        given = true;
        // zlib takes at most UINT_MAX bytes at a time; no compressed input here comes near.
        return compressed.substr(0, std::min<std::size_t>(compressed.size(), UINT_MAX));
      },
      name,
      [&](std::string_view piece) {
        // The subtraction cannot wrap, since the sink is not called again once the limit is
        // reached. With a limit of 100000 and pieces of 65536 bytes, the second is cut to 34464.
        out.append(piece.substr(0, static_cast<size_t>(std::min<uint64_t>(piece.size(), limit - out.size()))));
        return out.size() < limit;
      });
  return out;
}

std::optional<std::string_view> RangesRead::find(const ByteRange& range) const {
  // Compared by subtraction, so that a huge offset or length cannot wrap around and pass. The view
  // returned below points into `bytes` and is good only while that stays unchanged.
  if (range.offset > content_size || range.length > content_size - range.offset) return std::nullopt;
  // The merged range holding the range's start: the last one that begins at or before it.
  auto at = std::upper_bound(merged.begin(), merged.end(), range.offset,
                             [](uint64_t offset, const ByteRange& r) { return offset < r.offset; });
  if (at == merged.begin()) return std::nullopt;
  --at;
  const size_t i = static_cast<size_t>(at - merged.begin());
  const uint64_t inside = range.offset - at->offset;
  // What was really kept of the merged range, which is less than its length when the content ended
  // early. With merged ranges {10, 5} and {20, 10}, starts are 0 and 5; a search for {22, 3} has
  // inside 2 and held 10, and finds its bytes at 7.
  const uint64_t held = (i + 1 < starts.size() ? starts[i + 1] : bytes.size()) - starts[i];
  if (inside > held || range.length > held - inside) return std::nullopt;
  return std::string_view(bytes).substr(static_cast<size_t>(starts[i] + inside),
                                        static_cast<size_t>(range.length));
}

RangesRead ReadRangesOfPlainOrGzip(const std::string& plain_path,
                                   const std::string& compressed_path,
                                   const std::vector<ByteRange>& ranges, uint64_t max_compressed,
                                   const std::string& what) {
  std::error_code ec;
  const bool plain = std::filesystem::exists(plain_path, ec);
  if (!plain && !std::filesystem::exists(compressed_path, ec)) {
    throw Error("Cannot open file " + plain_path + " or " + compressed_path);
  }
  RangesRead read;
  std::vector<ByteRange> sorted = ranges;
  std::sort(sorted.begin(), sorted.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
  for (const ByteRange& r : sorted) {
    if (!read.merged.empty() && r.offset <= read.merged.back().offset + read.merged.back().length) {
      ByteRange& last = read.merged.back();
      // The larger end wins, so a range lying inside the last one does not shorten it: {0, 10},
      // {5, 10} and {15, 5} become {0, 20}. The sums need each range's end to fit 64 bits.
      last.length = std::max(last.length, r.offset + r.length - last.offset);
    } else {
      read.merged.push_back(r);
    }
  }
  const uint64_t end = read.merged.empty() ? 0 : read.merged.back().offset + read.merged.back().length;
  if (end == 0) {
    // Nothing to read: every range is empty and at the start.
    read.starts.assign(read.merged.size(), 0);
    return read;
  }

  // Takes the content piece by piece; false once nothing further is wanted.
  size_t next = 0;  // the first merged range not yet read whole
  const auto take = [&](std::string_view piece) {
    const uint64_t piece_start = read.content_size;
    read.content_size += piece.size();
    while (next < read.merged.size()) {
      const ByteRange& r = read.merged[next];
      if (r.offset >= read.content_size) break;
      // Recorded only at the first piece that reaches the range; a range may go on over several
      // pieces.
      if (read.starts.size() == next) read.starts.push_back(read.bytes.size());
      // The part of the range inside this piece. For {65530, 10} and pieces of 65536 bytes, the
      // first gives 6 bytes and the second the other 4.
      const uint64_t from = std::max(r.offset, piece_start);
      const uint64_t to = std::min(r.offset + r.length, read.content_size);
      read.bytes.append(piece.substr(static_cast<size_t>(from - piece_start),
                                     static_cast<size_t>(to - from)));
      if (to < r.offset + r.length) break;
      ++next;
    }
    if (read.content_size >= end) {
      // Cut back to the last range's end, so the size told does not depend on where the pieces
      // happened to break.
      read.content_size = end;
      return false;
    }
    return true;
  };

  std::vector<char> chunk(1 << 16);
  if (plain) {
    InputFile file(plain_path);
    while (const size_t n = file.read(chunk.data(), chunk.size())) {
      if (!take(std::string_view(chunk.data(), n))) break;
    }
  } else {
    InputFile file(compressed_path);
    if (file.size() > max_compressed) {
      throw Error(compressed_path + " is too large for " + what + " (" +
                  std::to_string(file.size()) + " bytes; at most " +
                  std::to_string(max_compressed) + ")");
    }
    // Counted again while reading, so the bound holds even if more bytes arrive than the size
    // promised.
    uint64_t compressed_read = 0;
    InflateStream(
        [&]() -> std::string_view {
          const size_t n = file.read(chunk.data(), chunk.size());
          compressed_read += n;
          if (compressed_read > max_compressed) {
            throw Error(compressed_path + " is too large for " + what + " (more than " +
                        std::to_string(max_compressed) + " bytes)");
          }
          return std::string_view(chunk.data(), n);
        },
        compressed_path, take);
  }
  while (read.starts.size() < read.merged.size()) read.starts.push_back(read.bytes.size());
  // Ranges the content never reached now start at the end of `bytes`, so they hold nothing, and a
  // range cut short is still measured by the start after it.
  return read;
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
    // Shrinks to what was really read, so no zero filling is left at the end.
    data.resize(file.read(data.data(), data.size()));
    return data;
  }
  // Here the compressed file is held whole in memory; `max_compressed` bounds that, and `limit`
  // bounds the inflated text.
  return InflateGzip(ReadWholeFile(compressed_path, max_compressed, what), compressed_path, limit);
}

}  // namespace zolvik
