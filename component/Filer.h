#pragma once
// TFiler: what a component sees of the streaming while it declares its
// stored, non-published properties in DefineProperties. The same call serves
// storing (the writer is used when hasData is true) and loading (the reader
// is used when the stored description holds the property).
#include <functional>
#include <string>

#include "component/Stream.h"

class TFiler {
 public:
  using StreamProc = std::function<void(TStream&)>;
  virtual ~TFiler() = default;
  virtual void DefineBinaryProperty(const std::string& name, StreamProc reader, StreamProc writer,
                                    bool hasData) = 0;
};
