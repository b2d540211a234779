#include "component/Streaming.h"

#include <stdexcept>
#include <unordered_map>

#include "component/Filer.h"

namespace component {

namespace {

// Collects the declared properties that DefineProperties stores.
class StoreFiler : public TFiler {
 public:
  explicit StoreFiler(ObjectEntry& entry) : entry_(entry) {}
  void DefineProperty(const std::string& name, ValueReader, ValueWriter writer, bool hasData) override {
    if (hasData) Add(name, writer());
  }
  void DefineBinaryProperty(const std::string& name, StreamProc, StreamProc writer, bool hasData) override {
    if (!hasData) return;
    TMemoryStream stream;
    writer(stream);
    Add(name, stream.Bytes());
  }

 private:
  // Published properties are already in the entry when the filer runs, so a declared property that
  // reuses a published name is refused as well.
  void Add(const std::string& name, Value value) {
    for (const PropertyEntry& p : entry_.properties)
      if (p.name == name) throw std::logic_error(entry_.className + " stores the property " + name + " twice");
    entry_.properties.push_back({name, std::move(value), 0});
  }
  ObjectEntry& entry_;
};

// Remembers the readers of the declared properties, to apply them later.
class LoadFiler : public TFiler {
 public:
  struct Declared {
    ValueReader value;
    StreamProc binary;
  };
  void DefineProperty(const std::string& name, ValueReader reader, ValueWriter, bool) override {
    declared[name] = {std::move(reader), {}};
  }
  void DefineBinaryProperty(const std::string& name, StreamProc reader, StreamProc, bool) override {
    declared[name] = {{}, std::move(reader)};
  }
  std::unordered_map<std::string, Declared> declared;
};


class Loader {
 public:
  Loader(const ClassRegistry& classes, const LoadContext& context) : classes_(classes), context_(context) {}

  // Runs the load. On failure the components it created are destroyed;
  // whatever happens, the others it reached leave the loading state.
  template <class F>
  void Run(F f) {
    try {
      f();
    } catch (...) {
      // Must come before EndAll: it takes the doomed components out of loaded_, so EndLoading is
      // not called on deleted objects.
      DiscardCreated();
      EndAll();
      throw;
    }
    EndAll();
  }

  TComponent* Create(const ObjectEntry& entry, TComponent* owner) {
    const ClassInfo* info = classes_.Find(entry.className);
    if (info == nullptr) throw DescriptionError(entry.line, "", "unknown class " + entry.className);
    if (!info->create)
      throw DescriptionError(entry.line, "", "class " + entry.className + " cannot be created from a description");
    TComponent* component = info->create(owner);
    if (component == nullptr)
      throw DescriptionError(entry.line, "",
                             "a " + entry.className + " cannot be placed in " + (owner != nullptr ? owner->Name() : "nothing"));
    // Recorded before the context or Fill can throw, so a failure in either still destroys the
    // component.
    created_.push_back(component);
    context_.Created(*component, entry);
    Fill(*component, *info, entry);
    return component;
  }

  void Fill(TComponent& component, const ClassInfo& info, const ObjectEntry& entry) {
    component.BeginLoading();
    loaded_.push_back(&component);
    component.SetName(entry.name);
    LoadFiler filer;
    component.DefineProperties(filer);

    std::vector<std::pair<const PropertyEntry*, const PropertyInfo*>> published;
    std::vector<std::pair<const PropertyEntry*, const LoadFiler::Declared*>> declared;
    for (const PropertyEntry& p : entry.properties) {
      if (const PropertyInfo* property = info.FindProperty(p.name)) {
        ForStoredProperty(p, [&] {
          if (property->checkIn) property->checkIn(p.value, context_);
          else property->check(p.value);
        });
        published.emplace_back(&p, property);
        continue;
      }
      const auto it = filer.declared.find(p.name);
      if (it == filer.declared.end()) throw DescriptionError(p.line, p.name, "unknown property of " + info.name);
      if (it->second.binary && !std::holds_alternative<Binary>(p.value))
        throw DescriptionError(p.line, p.name, std::string("expected binary data, found ") + KindName(p.value));
      declared.emplace_back(&p, &it->second);
    }

    for (const auto& item : published) {
      const PropertyEntry& p = *item.first;
      const PropertyInfo& property = *item.second;
      ForStoredProperty(p, [&] {
        if (property.setIn) property.setIn(component, p.value, context_);
        else property.set(component, p.value);
      });
    }
    for (const auto& item : declared) {
      ForStoredProperty(*item.first, [&] {
        if (item.second->binary) {
          TMemoryStream stream(std::get<Binary>(item.first->value));
          item.second->binary(stream);
        } else {
          item.second->value(item.first->value);
        }
      });
    }

    for (const ObjectEntry& child : entry.children) {
      TComponent* existing = component.FindComponent(child.name);
      if (existing == nullptr) {
        Create(child, &component);
        continue;
      }
      const ClassInfo* childInfo = classes_.FindFor(*existing);
      if (childInfo == nullptr || childInfo->name != child.className)
        throw DescriptionError(child.line, "",
                               child.name + " is not of class " + child.className +
                                   (childInfo != nullptr ? " but " + childInfo->name : ""));
      Fill(*existing, *childInfo, child);
    }
  }

 private:
  // Newest first, so a component goes before the one that owns it. What it
  // owns goes with it, including components its constructor made.
  void DiscardCreated() {
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
      // Ownership is read while the objects still exist, hence before the delete. If Create made A
      // and A's constructor made C, loaded_ may hold both; walking up from C reaches A, so both
      // entries go before A is destroyed.
      std::erase_if(loaded_, [root = *it](const TComponent* c) {
        for (; c != nullptr; c = c->Owner())
          if (c == root) return true;
        return false;
      });
      delete *it;
    }
    created_.clear();
  }
  void EndAll() {
    for (TComponent* c : loaded_) c->EndLoading();
    loaded_.clear();
  }

  const ClassRegistry& classes_;
  const LoadContext& context_;
  std::vector<TComponent*> loaded_;
  std::vector<TComponent*> created_;
};

}  // namespace

// The given info applies to this component alone; the owned ones go back through StoreComponent
// and the registry, so one unregistered class anywhere below makes the whole store fail.
ObjectEntry StoreComponentAs(const TComponent& component, const ClassInfo& info, const ClassRegistry& classes) {
  ObjectEntry entry;
  entry.name = component.Name();
  entry.className = info.name;
  for (const PropertyInfo* p : info.AllProperties())
    if (p->IsStored(component)) entry.properties.push_back({p->name, p->get(component), 0});
  StoreFiler filer(entry);
  // DefineProperties serves loading too, hence not const; storing only reads.
  const_cast<TComponent&>(component).DefineProperties(filer);
  for (const TComponent* child : component.Components()) entry.children.push_back(StoreComponent(*child, classes));
  return entry;
}

ObjectEntry StoreComponent(const TComponent& component, const ClassRegistry& classes) {
  const ClassInfo* info = classes.FindFor(component);
  if (info == nullptr)
    throw std::invalid_argument("cannot store " + component.Name() + ": its class is not registered");
  return StoreComponentAs(component, *info, classes);
}

void LoadComponent(TComponent& component, const ObjectEntry& entry, const ClassRegistry& classes) {
  LoadComponent(component, entry, NoLoadContext(), classes);
}

void LoadComponent(TComponent& component, const ObjectEntry& entry, const LoadContext& context,
                   const ClassRegistry& classes) {
  const ClassInfo* info = classes.FindFor(component);
  if (info == nullptr) throw DescriptionError(entry.line, "", "the class of " + component.Name() + " is not registered");
  if (info->name != entry.className)
    throw DescriptionError(entry.line, "", "expected an object of class " + info->name + ", found " + entry.className);
  LoadComponentAs(component, *info, entry, context, classes);
}

void LoadComponentAs(TComponent& component, const ClassInfo& info, const ObjectEntry& entry,
                     const LoadContext& context, const ClassRegistry& classes) {
  // Fill is called directly, so the component is not in created_ and survives a failed load.
  Loader loader(classes, context);
  loader.Run([&] { loader.Fill(component, info, entry); });
}

TComponent* CreateComponent(const ObjectEntry& entry, TComponent* owner, const ClassRegistry& classes) {
  Loader loader(classes, NoLoadContext());
  TComponent* component = nullptr;
  // Run rethrows on failure, so the return below is reached only with a fully loaded component.
  loader.Run([&] { component = loader.Create(entry, owner); });
  return component;
}

std::string StoreToText(const TComponent& component, const ClassRegistry& classes) {
  return FormatDescription(StoreComponent(component, classes));
}

void LoadFromText(TComponent& component, std::string_view text, const ClassRegistry& classes) {
  // The text is parsed in full before the component is touched, so a parse error leaves it
  // unchanged.
  LoadComponent(component, ParseDescription(text), classes);
}

void ForStoredProperty(const PropertyEntry& p, const std::function<void()>& check) {
  try {
    check();
  } catch (const DescriptionError&) {
    throw;
  } catch (const PropertyValueError& e) {
    throw DescriptionError(p.line, p.name, e.what());
  } catch (const EReadError& e) {
    throw DescriptionError(p.line, p.name, e.what());
  }
}

}  // namespace component
