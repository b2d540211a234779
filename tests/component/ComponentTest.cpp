/*
 * Checks that owners delete what they own, that design mode passes down from an owner, that
 * loading ends in one Loaded call, and that a short stream read throws.
 */
#include "component/Component.h"

#include <gtest/gtest.h>

#include "component/Stream.h"

namespace {

// Counts destructor runs through a pointer, since a member would be gone with the object; the
// counter must outlive the probe.
struct Probe : TComponent {
  Probe(TComponent* owner, int* deaths) : TComponent(owner), deaths_(deaths) {}
  ~Probe() override { ++*deaths_; }
  int loadedCalls = 0;
  void Loaded() override { ++loadedCalls; }
  int* deaths_;
};

TEST(ComponentTest, OwnerDestroysWhatItOwnsAndForgetsWhatIsDeletedFirst) {
  int deaths = 0;
  auto* root = new TComponent(nullptr);
  auto* a = new Probe(root, &deaths);
  a->SetName("a");
  auto* b = new Probe(root, &deaths);
  new Probe(a, &deaths);  // owned by a, destroyed with it
  EXPECT_EQ(root->FindComponent("a"), a);
  delete b;
  EXPECT_EQ(deaths, 1);
  ASSERT_EQ(root->Components().size(), 1u);
  delete root;
  EXPECT_EQ(deaths, 3);
}

TEST(ComponentTest, DesigningIsInheritedFromTheOwnerAndLoadingEndsWithLoaded) {
  int deaths = 0;
  // Declared after deaths, so it is destroyed first and p's destructor still finds the counter.
  TComponent designer(nullptr);
  designer.SetDesigning(true);
  auto* p = new Probe(&designer, &deaths);
  EXPECT_TRUE(p->Designing());
  p->BeginLoading();
  EXPECT_TRUE(p->Loading());
  p->EndLoading();
  EXPECT_FALSE(p->Loading());
  EXPECT_EQ(p->loadedCalls, 1);
}

TEST(StreamTest, ReadBufferThrowsOnAShortRead) {
  TMemoryStream s({1, 2, 3});
  uint8_t buf[4] = {};
  s.ReadBuffer(buf, 2);
  EXPECT_EQ(buf[1], 2);
  EXPECT_THROW(s.ReadBuffer(buf, 2), EReadError);
}

}  // namespace
