#include "cli/Preset.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "component/Streaming.h"
#include "tonegen/ToneGenClass.h"

std::string LoadPreset(TToneGen& generator, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read '" + path + "': " + std::strerror(errno);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return "cannot read '" + path + "'";
  RegisterToneGenClass();
  try {
    component::LoadFromText(generator, text);
  } catch (const component::DescriptionError& e) {
    return path + ": " + e.what();
  }
  return {};
}

std::string StorePreset(const TToneGen& generator) {
  RegisterToneGenClass();
  return component::StoreToText(generator);
}
