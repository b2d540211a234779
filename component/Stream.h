#pragma once
// Byte streams for the streaming of stored properties.
//
// TStream::ReadBuffer reads exactly the count asked for or throws EReadError
// (the streaming system's read error); Read returns what it could get.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class EReadError : public std::runtime_error {
 public:
  explicit EReadError(const std::string& message) : std::runtime_error(message) {}
};

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to count bytes; returns the number read.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  // Appends count bytes; returns the number written.
  virtual int32_t Write(const void* buffer, int32_t count) = 0;

  void ReadBuffer(void* buffer, int32_t count);
  void WriteBuffer(const void* buffer, int32_t count);
};

// A stream over a growable block of memory, read from the start.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t Position() const { return position_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};
