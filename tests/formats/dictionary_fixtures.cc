/*
 * Builds gzip, dictd and StarDict test files in memory and then writes them out. Both dictionary
 * writers join the article texts into one data string and note in the index where each text begins
 * and how long it is. The data goes through Gzip when a compressed dictionary is wanted.
 */
#include "tests/formats/dictionary_fixtures.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

namespace zolvik::testing {
namespace {

void AppendBigEndian(std::string& out, uint64_t value, int bytes) {
  // The highest byte goes first: four bytes use the shifts 24, 16, 8 and 0, so 258 becomes 00 00
  // 01 02. Bits above the given width are dropped.
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
    out += static_cast<char>((value >> shift) & 0xFF);
  }
}

}  // namespace

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // A failed ASSERT_TRUE returns from this function only, so the calling test goes on; it also
  // requires the function to return void.
  ASSERT_TRUE(out.good()) << path;
}

std::string Gzip(const std::string& data) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer, without which
  // deflateSetHeader fails.
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY),
            Z_OK);
  unsigned char extra[] = {'R', 'A', 6, 0, 1, 0, 0, 0x40, 1, 0};  // "RA", version 1, one chunk
  gz_header header{};
  header.extra = extra;
  header.extra_len = sizeof extra;
  // zlib keeps pointers to the header and its extra bytes and reads them during deflate, so both
  // must live until then.
  EXPECT_EQ(deflateSetHeader(&stream, &header), Z_OK);
  // Room for the whole output, because the single Z_FINISH call below must reach Z_STREAM_END;
  // total_out then cuts off what was not used.
  std::string out(deflateBound(&stream, data.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string GzipOfZerosThen(uint64_t zeros, const std::string& tail) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out;
  const std::string block(1 << 20, '\0');
  std::string piece(1 << 16, '\0');
  const auto feed = [&](const char* data, size_t size, int flush) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(size);
    // A completely filled piece means zlib may hold more output, so it is called again until some
    // room is left over.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(piece.data());
      stream.avail_out = static_cast<uInt>(piece.size());
      deflate(&stream, flush);
      out.append(piece.data(), piece.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  };
  // One block of 1 MiB is fed again and again, so the zeros never stand in memory together: 2.5
  // MiB goes as 1, 1 and 0.5.
  for (uint64_t left = zeros; left > 0;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
    feed(block.data(), n, Z_NO_FLUSH);
    left -= n;
  }
  feed(tail.data(), tail.size(), Z_FINISH);
  deflateEnd(&stream);
  return out;
}

std::string DictdNumber(uint64_t value) {
  static const char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string digits;
  // The test comes last so that 0 still gives one digit, "A". Digits come out lowest first and are
  // put in front: 64 gives "A", then "BA".
  do {
    digits.insert(digits.begin(), kDigits[value % 64]);
    value /= 64;
  } while (value > 0);
  return digits;
}

void WriteDictd(const std::filesystem::path& base, const std::vector<DictdArticle>& articles,
                bool compressed) {
  std::string data, index;
  for (const DictdArticle& article : articles) {
    // The offset is the size of the data before this text is appended. Texts of 2 and 3 bytes get
    // "A", "C" and then "C", "D".
    index += article.index_headword + "\t" + DictdNumber(data.size()) + "\t" +
             DictdNumber(article.text.size()) + "\n";
    data += article.text;
  }
  WriteFile(base.string() + ".index", index);
  WriteFile(base.string() + (compressed ? ".dict.dz" : ".dict"), compressed ? Gzip(data) : data);
}

std::string WriteStarDict(const std::filesystem::path& base, const StarDictFixture& fixture) {
  std::string idx, dict;
  for (const StarDictEntry& entry : fixture.entries) {
    idx += entry.word;
    idx += '\0';
    // Only the offset follows offset_bits, 4 or 8 bytes wide; the length after it stays at 4
    // bytes.
    AppendBigEndian(idx, dict.size(), fixture.offset_bits / 8);
    AppendBigEndian(idx, entry.data.size(), 4);
    dict += entry.data;
  }
  std::string ifo = "StarDict's dict ifo file\n";
  ifo += fixture.offset_bits == 64 ? "version=3.0.0\n" : "version=2.4.2\n";
  ifo += "bookname=" + fixture.bookname + "\n";
  ifo += "wordcount=" + std::to_string(fixture.entries.size()) + "\n";
  ifo += "idxfilesize=" + std::to_string(idx.size()) + "\n";
  if (fixture.offset_bits == 64) ifo += "idxoffsetbits=64\n";
  if (!fixture.sametypesequence.empty()) ifo += "sametypesequence=" + fixture.sametypesequence + "\n";
  if (!fixture.synonyms.empty()) {
    std::string syn;
    for (const auto& [word, entry] : fixture.synonyms) {
      syn += word;
      syn += '\0';
      // The synonym's number is the position of its entry in the list, counted from 0.
      AppendBigEndian(syn, entry, 4);
    }
    ifo += "synwordcount=" + std::to_string(fixture.synonyms.size()) + "\n";
    WriteFile(base.string() + ".syn", syn);
  }
  WriteFile(base.string() + ".ifo", ifo);
  WriteFile(base.string() + ".idx", idx);
  WriteFile(base.string() + (fixture.compressed ? ".dict.dz" : ".dict"),
            fixture.compressed ? Gzip(dict) : dict);
  return base.string() + ".ifo";
}

}  // namespace zolvik::testing
