#include "component/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) {
    owner_->InsertComponent(this);
    if (owner_->Designing()) SetDesigning(true);
  }
}

TComponent::~TComponent() {
  // Destroy the owned components, newest first; each one unlinks itself.
  while (!components_.empty()) delete components_.back();
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  for (TComponent* c : components_)
    if (c->Name() == name) return c;
  return nullptr;
}

void TComponent::EndLoading() {
  SetState(ComponentState::Loading, false);
  Loaded();
}

void TComponent::DefineProperties(TFiler& /*filer*/) {}

void TComponent::SetState(ComponentState s, bool on) {
  const auto bit = static_cast<uint8_t>(s);
  state_ = on ? static_cast<uint8_t>(state_ | bit) : static_cast<uint8_t>(state_ & ~bit);
}

void TComponent::RemoveComponent(TComponent* child) {
  components_.erase(std::remove(components_.begin(), components_.end(), child), components_.end());
}
