#pragma once
// TComponent: the base of every non-visual and visual component.
//
// A component has an owner, which destroys it, and a name. It carries the
// state flags that the class library's streaming and designer set: loading
// (stored properties are being applied) and designing (hosted by a form
// designer rather than running in the program). A component created with a
// designing owner is designing too.
//
// Ownership: the owner keeps a list of the components it owns and deletes
// them, last created first, in its own destructor. A component deleted on its
// own removes itself from its owner's list first.
#include <cstdint>
#include <string>
#include <vector>

class TFiler;

enum class ComponentState : uint8_t { Loading = 1, Designing = 2 };

class TComponent {
 public:
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Owned components, in creation order.
  const std::vector<TComponent*>& Components() const { return components_; }
  TComponent* FindComponent(const std::string& name) const;

  bool Loading() const { return HasState(ComponentState::Loading); }
  bool Designing() const { return HasState(ComponentState::Designing); }
  // The streaming calls these around applying stored properties; Loaded()
  // is the hook a class overrides to finish its set-up after loading.
  void BeginLoading() { SetState(ComponentState::Loading, true); }
  void EndLoading();
  // The designer (and tests) mark a component as designing.
  void SetDesigning(bool on) { SetState(ComponentState::Designing, on); }

  // Where a form designer shows the component (non-visual components only);
  // stored as the declared properties Left and Top when not 0.
  int32_t DesignLeft() const { return designLeft_; }
  int32_t DesignTop() const { return designTop_; }
  void SetDesignPosition(int32_t left, int32_t top) {
    designLeft_ = left;
    designTop_ = top;
  }

  // The hook by which a class declares stored properties that are not
  // published (binary data such as a partial table). The streaming calls it
  // both when storing and when loading. This base declares Left and Top; an
  // override calls it first, then declares its own.
  virtual void DefineProperties(TFiler& filer);

 protected:
  virtual void Loaded() {}

 private:
  bool HasState(ComponentState s) const { return (state_ & static_cast<uint8_t>(s)) != 0; }
  void SetState(ComponentState s, bool on);
  void InsertComponent(TComponent* child) { components_.push_back(child); }
  void RemoveComponent(TComponent* child);

  TComponent* owner_ = nullptr;
  std::string name_;
  std::vector<TComponent*> components_;
  uint8_t state_ = 0;
  int32_t designLeft_ = 0;
  int32_t designTop_ = 0;
};
