// @file PNG and JPG header sizes.
#include "engine/core/ImageHeader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace eng {
namespace {

// Finds the pixel size of a PNG or JPG from a few bytes fetched through a reader, without decoding
// the picture. A PNG has its size at fixed places in the first 24 bytes, while a JPG is walked
// segment by segment; the file version supplies a reader over an open descriptor. Numbers are
// stored high byte first, so the bytes 01 2C read as 300.
std::uint32_t be(const std::uint8_t* p, int bytes)
{
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v = (v << 8) | p[i];
  return v;
}

} // namespace

bool announcedImageSize(const ReadBytesAt& readAt, long long start, long long& width, long long& height)
{
  std::uint8_t head[24];
  if (readAt(start, head, sizeof head) != sizeof head)
    return false;
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(head, kPng, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
    width = be(head + 16, 4);
    height = be(head + 20, 4);
    return true;
  }
  if (head[0] != 0xFF || head[1] != 0xD8)
    return false;
  // Walk the JPEG segments to the first start-of-frame, which holds the size.
  long long at = start + 2;
  // Caps the walk, fill bytes included, so that a very long chain of segments still ends.
  for (int guard = 0; guard < 1024; ++guard) {
    std::uint8_t marker[9];
    if (readAt(at, marker, 4) != 4 || marker[0] != 0xFF)
      return false;
    const std::uint8_t type = marker[1];
    if (type == 0xFF) { // fill byte
      ++at;
      continue;
    }
    const auto length = static_cast<long long>(be(marker + 2, 2));
    const bool frame = type >= 0xC0 && type <= 0xCF && type != 0xC4 && type != 0xC8 && type != 0xCC;
    if (frame) {
      if (readAt(at + 4, marker + 4, 5) != 5)
        return false;
      height = be(marker + 5, 2);
      width = be(marker + 7, 2);
      return true;
    }
    if (type == 0xD9 || type == 0xDA || length < 2)
      return false;
    // The stored length counts its own two bytes but not the marker's two: a length of 16 moves on
    // by 18.
    at += 2 + length;
  }
  return false;
}

bool announcedImageSizeOfFile(const std::string& path, long long& width, long long& height)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const auto readAt = [fd](long long at, void* into, std::size_t bytes) -> std::size_t {
    std::size_t got = 0;
    // pread may return fewer bytes than asked, so it is repeated until the request is filled, the
    // file ends or a read fails.
    while (got < bytes) {
      const ssize_t n =
          ::pread(fd, static_cast<char*>(into) + got, bytes - got, static_cast<off_t>(at) + got);
      if (n <= 0)
        break;
      got += static_cast<std::size_t>(n);
    }
    return got;
  };
  const bool found = announcedImageSize(readAt, 0, width, height);
  ::close(fd);
  return found;
}

} // namespace eng
