// The three windows stored back: each window, loaded from its description
// and stored, gives a description that loads into a window equal to the
// first in every stored property, and that stores to the same text again.
#include <memory>
#include <string>

#include "AppFixture.h"
#include "component/Description.h"
#include "component/Properties.h"
#include "gui/FormClass.h"
#include "gui/Reader.h"

namespace {

using apptest::AppFixture;
using component::ClassInfo;
using component::PropertyInfo;

using StoreBackTest = AppFixture;

// Every published property of `a`, and of each component it owns, equals
// that of the component of the same name in `b`.
void ExpectEqualProperties(const TComponent& a, const TComponent& b, const ClassInfo& info) {
  for (const PropertyInfo* p : info.AllProperties())
    EXPECT_TRUE(p->get(a) == p->get(b)) << a.Name() << "." << p->name;
  ASSERT_EQ(a.Components().size(), b.Components().size()) << a.Name();
  for (const TComponent* child : a.Components()) {
    const TComponent* other = b.FindComponent(child->Name());
    ASSERT_NE(other, nullptr) << child->Name() << " is missing";
    const ClassInfo* childInfo = component::Classes().FindFor(*child);
    ASSERT_NE(childInfo, nullptr) << child->Name();
    ASSERT_EQ(childInfo, component::Classes().FindFor(*other)) << child->Name();
    ExpectEqualProperties(*child, *other, *childInfo);
  }
}

template <class T>
void ExpectStoresBack(const T& window) {
  SCOPED_TRACE(T::kClassName);
  const std::string stored = component::FormatDescription(StoreForm(window));
  const auto again = std::make_unique<T>(nullptr);
  ReadForm(*again, component::ParseDescription(stored), T::kClassName);
  ExpectEqualProperties(window, *again, FormClass());
  EXPECT_EQ(component::FormatDescription(StoreForm(*again)), stored);
}

TEST_F(StoreBackTest, EachWindowStoresADescriptionThatLoadsBackEqualInEveryProperty) {
  ExpectStoresBack(*Form1);
  ExpectStoresBack(*forminf);
  ExpectStoresBack(*Form3);
}

}  // namespace
