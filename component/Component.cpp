#include "component/Component.h"

#include <algorithm>
#include <cstdint>

#include "component/Filer.h"

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) {
    owner_->InsertComponent(this);
    // The flag is taken over at creation; a later SetDesigning on the owner does not reach the
    // components it owns.
    if (owner_->Designing()) SetDesigning(true);
  }
}

TComponent::~TComponent() {
  // Destroy the owned components, newest first; each one unlinks itself.
  while (!components_.empty()) delete components_.back();
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

// Looks at directly owned components, not at theirs. If names repeat, the one created first wins;
// null means no match.
TComponent* TComponent::FindComponent(const std::string& name) const {
  for (TComponent* c : components_)
    if (c->Name() == name) return c;
  return nullptr;
}

void TComponent::EndLoading() {
  // Cleared first, so that an override of Loaded() already sees Loading() as false.
  SetState(ComponentState::Loading, false);
  Loaded();
}

int32_t component::StoredCoordinate(const Value& v) {
  const auto* i = std::get_if<int64_t>(&v);
  if (i == nullptr) throw PropertyValueError(std::string("expected an integer, found ") + KindName(v));
  if (*i < INT32_MIN || *i > INT32_MAX) throw PropertyValueError("out of range for a 32-bit integer");
  return static_cast<int32_t>(*i);
}

void TComponent::DefineProperties(TFiler& filer) {
  auto reader = [](int32_t& field) {
    return [&field](const component::Value& v) { field = component::StoredCoordinate(v); };
  };
  auto writer = [](const int32_t& field) { return [&field] { return component::Value(int64_t{field}); }; };
  filer.DefineProperty("Left", reader(designLeft_), writer(designLeft_), designLeft_ != 0);
  filer.DefineProperty("Top", reader(designTop_), writer(designTop_), designTop_ != 0);
}

void TComponent::SetState(ComponentState s, bool on) {
  const auto bit = static_cast<uint8_t>(s);
  state_ = on ? static_cast<uint8_t>(state_ | bit) : static_cast<uint8_t>(state_ & ~bit);
}

void TComponent::RemoveComponent(TComponent* child) {
  components_.erase(std::remove(components_.begin(), components_.end(), child), components_.end());
}
