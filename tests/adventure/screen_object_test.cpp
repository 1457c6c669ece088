// Screen objects and their manager: registration through the queues, layer
// order of updates and draws, kills and reaps, teardown, hit tests and the
// parameter block.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "adv_surface_fixture.h"
#include "adventure/gfx/screen_object.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/run/adv_kernel.h"

namespace {

std::vector<std::string> gLog;

// Logs every operation the manager calls as "name:Op".
class Recorder : public ScreenObject {
 public:
  // A negative create_layer leaves the layer as registration set it; zero or more makes Create
  // choose the layer.
  explicit Recorder(std::string name, int32_t create_layer = -1)
      : name_(std::move(name)), create_layer_(create_layer) {}
  ~Recorder() override { gLog.push_back(name_ + ":delete"); }
  // The hook runs last, after layer and index are set, and may itself register objects. With null
  // params, index keeps its value.
  void Create(const ScreenObjectParams* params) override {
    gLog.push_back(name_ + ":Create");
    if (create_layer_ >= 0) layer = create_layer_;
    if (params) index = params->Word(1);
    if (on_create) on_create(this);
  }
  void Destroy() override { gLog.push_back(name_ + ":Destroy"); }
  void Update() override {
    gLog.push_back(name_ + ":Update");
    // Counted before the hook, so on_update sees 1 during the first update.
    ++updates;
    if (on_update) on_update(this);
  }
  void Draw() override { gLog.push_back(name_ + ":Draw"); }

  std::function<void(Recorder*)> on_create;
  std::function<void(Recorder*)> on_update;
  int32_t updates = 0;

 private:
  std::string name_;
  int32_t create_layer_;
};

// Gives the names whose entry ends in op, in log order. For "f:Draw" and "Draw" the sizes are 6
// and 4, so one character is kept and the colon dropped. The strict size test keeps the
// subtractions from wrapping below zero.
std::vector<std::string> Only(const std::string& op) {
  std::vector<std::string> out;
  for (const std::string& s : gLog) {
    if (s.size() > op.size() && s.compare(s.size() - op.size(), op.size(), op) == 0) {
      out.push_back(s.substr(0, s.size() - op.size() - 1));
    }
  }
  return out;
}

class ScreenObjectTest : public tvo_test::AdvDisplayTest {
 protected:
  void SetUp() override {
    tvo_test::AdvDisplayTest::SetUp();
    gLog.clear();
  }
  // Owns what is added to it: tests pass a bare new and never delete. Recorders still registered
  // at the end go when this member is destroyed.
  ScreenObjectManager m;
};

TEST_F(ScreenObjectTest, FlushPutsFrontQueuedObjectsFirstAndReadsTheLayerAtFlushTime) {
  m.Add(new Recorder("a"), nullptr);
  m.AddFront(new Recorder("f"), nullptr);
  m.Add(new Recorder("three", 3), nullptr);
  // Nothing is in a layer before the flush. Counts for -1 and -2 are the Add and AddFront queues:
  // a and three in one, f in the other.
  EXPECT_EQ(m.CountInLayer(8), 0);
  EXPECT_EQ(m.CountInLayer(-1), 2);
  EXPECT_EQ(m.CountInLayer(-2), 1);
  m.FlushPending();
  ASSERT_EQ(m.CountInLayer(8), 2);
  EXPECT_EQ(m.CountInLayer(3), 1);
  m.DrawLayer(8);
  EXPECT_EQ(Only("Draw"), (std::vector<std::string>{"f", "a"}));
  EXPECT_EQ(m.CountInLayer(-1) + m.CountInLayer(-2), 0);
}

TEST_F(ScreenObjectTest, RegistrationResetsBeforeCreateAndAddCreatedQueuesAfter) {
  auto* o = new Recorder("o");
  // Stale values that registration must overwrite: layer 2 becomes 8, x 50 becomes 0, value 0
  // becomes 64, dead 1 becomes 0. Index 17 shows that Create already ran within Add.
  o->layer = 2;
  o->x = 50;
  o->value = 0;
  o->dead = 1;
  ScreenObjectParams p{};
  p.words[1] = 17;
  m.Add(o, &p);
  EXPECT_EQ(o->layer, 8);
  EXPECT_EQ(o->x, 0);
  EXPECT_EQ(o->value, 64);
  EXPECT_EQ(o->dead, 0);
  EXPECT_EQ(o->index, 17);

  // An object registered by a Create of AddCreated comes first.
  auto* outer = new Recorder("outer");
  // inner enters the queue while outer's Create is still running, and outer only afterwards; o was
  // queued before both.
  outer->on_create = [&](Recorder*) { m.Add(new Recorder("inner"), nullptr); };
  m.AddCreated(outer, nullptr);
  m.FlushPending();
  m.DrawLayer(8);
  EXPECT_EQ(Only("Draw"), (std::vector<std::string>{"o", "inner", "outer"}));
}

TEST_F(ScreenObjectTest, UpdateRunsLayersInOrderAndLayerTwelveStopsZeroToFive) {
  // Registered out of order, so the expected sequence can come only from the manager's walk: 0,
  // then 5 down to 1, then 6 up to 11.
  for (int32_t layer : {11, 0, 6, 1, 8, 2, 3, 4, 5, 9, 7, 10}) {
    m.Add(new Recorder(std::to_string(layer), layer), nullptr);
  }
  m.FlushPending();
  m.Update();
  EXPECT_EQ(Only("Update"), (std::vector<std::string>{"0", "5", "4", "3", "2", "1", "6", "7", "8",
                                                      "9", "10", "11"}));
  gLog.clear();
  // One object in layer 12 is enough to hold back 0 to 5; 12 runs first and 6 to 11 go on as
  // before.
  m.Add(new Recorder("12", 12), nullptr);
  m.FlushPending();
  m.Update();
  EXPECT_EQ(Only("Update"), (std::vector<std::string>{"12", "6", "7", "8", "9", "10", "11"}));
  EXPECT_EQ(m.LayerHasObjects(12), 1);
}

TEST_F(ScreenObjectTest, AnObjectKilledDuringUpdateIsDrawnThenReapedAtTheNextReap) {
  auto* victim = new Recorder("victim");
  auto* killer = new Recorder("killer");
  m.Add(killer, nullptr);
  m.Add(victim, nullptr);
  // killer was added first, so the kill comes before victim's turn in the same walk. The killed
  // object stays in its layer for DrawLayer; Destroy and delete wait for ReapDead.
  killer->on_update = [&](Recorder*) { victim->Kill(); };
  m.FlushPending();
  m.Update();
  m.DrawLayer(8);
  EXPECT_EQ(Only("Draw"), (std::vector<std::string>{"killer", "victim"}));
  EXPECT_TRUE(Only("Destroy").empty());
  gLog.clear();
  m.ReapDead();
  EXPECT_EQ(gLog, (std::vector<std::string>{"victim:Destroy", "victim:delete"}));
  gLog.clear();
  m.DrawLayer(8);
  EXPECT_EQ(Only("Draw"), (std::vector<std::string>{"killer"}));
}

TEST_F(ScreenObjectTest, ObjectsRegisteredDuringUpdateWaitForTheFlush) {
  auto* maker = new Recorder("maker");
  m.Add(maker, nullptr);
  m.FlushPending();
  maker->on_update = [&](Recorder* self) {
    // Without this test the second Update would register another child.
    if (self->updates == 1) m.Add(new Recorder("child"), nullptr);
  };
  m.Update();
  m.DrawLayer(8);
  EXPECT_EQ(Only("Update"), (std::vector<std::string>{"maker"}));
  EXPECT_EQ(Only("Draw"), (std::vector<std::string>{"maker"}));
  gLog.clear();
  m.FlushPending();
  m.Update();
  EXPECT_EQ(Only("Update"), (std::vector<std::string>{"maker", "child"}));
}

TEST_F(ScreenObjectTest, AReapFromInsideAWalkWaitsForTheNextReap) {
  auto* dead = new Recorder("dead");
  auto* reaper = new Recorder("reaper");
  m.Add(dead, nullptr);
  m.Add(reaper, nullptr);
  m.FlushPending();
  dead->Kill();
  // Update is still walking the layer that holds both objects, so removing dead here would change
  // the list under the walk.
  reaper->on_update = [&](Recorder*) { m.ReapDead(); };
  m.Update();
  EXPECT_TRUE(Only("Destroy").empty());
  reaper->on_update = nullptr;
  m.ReapDead();
  EXPECT_EQ(Only("Destroy"), (std::vector<std::string>{"dead"}));
}

TEST_F(ScreenObjectTest, KillAllSparesQueuedObjectsAndTeardownDeletesEverything) {
  m.Add(new Recorder("old"), nullptr);
  m.FlushPending();
  m.Add(new Recorder("queued"), nullptr);
  m.AddFront(new Recorder("front"), nullptr);
  // old is in a layer and is destroyed at once, without a ReapDead. The two queued objects live on
  // and reach layer 8 at the next flush.
  m.KillAll();
  EXPECT_EQ(Only("Destroy"), (std::vector<std::string>{"old"}));
  m.FlushPending();
  EXPECT_EQ(m.CountInLayer(8), 2);

  gLog.clear();
  {
    // The inner scope makes the destructor run before the check. Layers are emptied before the
    // queue, and Destroy comes before delete for both objects.
    ScreenObjectManager other;
    other.Add(new Recorder("in-layer"), nullptr);
    other.FlushPending();
    other.Add(new Recorder("pending"), nullptr);
    gLog.clear();
  }
  EXPECT_EQ(gLog, (std::vector<std::string>{"in-layer:Destroy", "in-layer:delete",
                                            "pending:Destroy", "pending:delete"}));
}

TEST_F(ScreenObjectTest, ABadLayerFromCreateLandsInTheDefaultLayer) {
  m.Add(new Recorder("low", -3), nullptr);
  m.Add(new Recorder("high", 13), nullptr);
  m.FlushPending();
  EXPECT_EQ(m.CountInLayer(8), 2);
}

TEST_F(ScreenObjectTest, HitTestsUseExclusiveRightAndBottomEdges) {
  ScreenObject o;
  Surface s(10, 5, 0);
  o.surface = &s;
  // A 10 by 5 surface at 20,30 covers x 20 to 29 and y 30 to 34, so 29,34 is the last hit and
  // 30,30 and 20,35 lie just outside.
  o.SetPosition(20, 30);
  struct Case {
    int32_t x, y, hit;
  };
  const Case cases[] = {{20, 30, 1}, {29, 34, 1}, {30, 30, 0},
                        {20, 35, 0}, {19, 30, 0}, {20, 29, 0}};
  for (const Case& c : cases) EXPECT_EQ(o.HitTestSurface(c.x, c.y), c.hit) << c.x << "," << c.y;
  o.surface = nullptr;
  EXPECT_EQ(o.HitTestSurface(20, 30), 0);
  EXPECT_EQ(o.HitTestCell(20, 30), 0);
}

TEST_F(ScreenObjectTest, ParameterWordsKeepPointersWhole) {
  // A word is as wide as a pointer, so an address fits in one word without being cut.
  static_assert(sizeof(ScreenObjectParams) == 26 * sizeof(intptr_t));
  ScreenObjectParams p{};
  static const char kText[] = "Title.ani";
  p.words[2] = -5;
  p.SetPointer(17, kText);
  EXPECT_EQ(p.Word(2), -5);
  EXPECT_EQ(p.Text(17), kText);
  EXPECT_EQ(p.Pointer<const char>(17), kText);
}

TEST_F(ScreenObjectTest, DrawFillsBlackWhenNoSceneIsShown) {
  ASSERT_EQ(AdvKernelCreate(), 1);
  // A colour other than black, so the 0 read back from the first pixel shows that Draw filled it.
  FillSurfaceRect(BackBuffer, nullptr, 0x1234);
  m.Add(new Recorder("window", 6), nullptr);
  m.Add(new Recorder("back", 0), nullptr);
  m.FlushPending();
  m.Draw(0);
  EXPECT_TRUE(Only("Draw").empty());
  SurfaceDesc d;
  ASSERT_EQ(LockSurface(BackBuffer, &d), SURFACE_OK);
  EXPECT_EQ(d.pixels[0], 0);
  UnlockSurface(BackBuffer);
}

TEST_F(ScreenObjectTest, CapturesDrawTheSceneLayersWithoutTheMessageWindows) {
  ASSERT_EQ(AdvKernelCreate(), 1);
  for (int32_t layer = 0; layer <= 11; ++layer) {
    m.Add(new Recorder(std::to_string(layer), layer), nullptr);
  }
  m.FlushPending();
  ScreenObject visual;
  // Points to a local object, so it has to be cleared again before the test returns.
  gCurrentScreens.visual = &visual;
  m.Draw(1);
  // The order ends 1, 2, 3, unlike the 3, 2, 1 of Update. Layers 6 to 8 are absent here and from
  // DrawAll, which adds 9 to 11.
  EXPECT_EQ(Only("Draw"), (std::vector<std::string>{"0", "5", "4", "1", "2", "3"}));
  gLog.clear();
  m.DrawAll();
  EXPECT_EQ(Only("Draw"),
            (std::vector<std::string>{"0", "5", "4", "1", "2", "3", "9", "10", "11"}));
  gLog.clear();
  m.Add(new Recorder("12", 12), nullptr);
  m.FlushPending();
  // With an object in layer 12, Draw puts 12 in place of 0 to 5, then goes on to 9, 10 and 11.
  m.Draw(0);
  EXPECT_EQ(Only("Draw"), (std::vector<std::string>{"12", "9", "10", "11"}));
  gCurrentScreens.visual = nullptr;
}

}  // namespace
