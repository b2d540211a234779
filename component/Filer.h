#pragma once
// TFiler: what a component sees of the streaming while it declares its
// stored, non-published properties in DefineProperties. The same call serves
// storing (the writer is used when hasData is true) and loading (the reader
// is used when the stored description holds the property).
//
// A reader reports a stored value it cannot take by throwing EReadError (a
// binary reader: when the stream ends early) or PropertyValueError (a value
// reader: wrong kind or out of range); the streaming turns either into a
// read error naming the line and the property.
#include <functional>
#include <stdexcept>
#include <string>

#include "component/Stream.h"
#include "component/Value.h"

// A stored value that does not fit the property it is meant for.
class PropertyValueError : public std::runtime_error {
 public:
  explicit PropertyValueError(const std::string& reason) : std::runtime_error(reason) {}
};

namespace component {
// A stored designer position (Left, Top): a 32-bit integer.
int32_t StoredCoordinate(const Value& value);
}  // namespace component

class TFiler {
 public:
  using StreamProc = std::function<void(TStream&)>;
  using ValueReader = std::function<void(const component::Value&)>;
  using ValueWriter = std::function<component::Value()>;
  virtual ~TFiler() = default;
  // A property stored as a plain value (the designer position, for example).
  virtual void DefineProperty(const std::string& name, ValueReader reader, ValueWriter writer, bool hasData) = 0;
  // A property stored as binary data: the writer appends it to a stream, the
  // reader gets a stream holding exactly the stored bytes.
  virtual void DefineBinaryProperty(const std::string& name, StreamProc reader, StreamProc writer,
                                    bool hasData) = 0;
};
